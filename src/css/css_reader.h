// Reads a style sheet as it streams, in pieces cut anywhere, by CSS's
// tokenizer rules as far as they decide where a rule ends: comments,
// strings and escapes, blocks and their nesting.  A style rule that sets
// `display` or `visibility` goes into the sheet; everything else is passed
// over, a bad rule dropped, never the rest of the sheet.  Only one
// prelude and one declaration are held at a time, each bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "css/css_sheet.h"

// The longest selector list and the longest declaration held; past them
// the rule, or the declaration, is dropped.
inline constexpr size_t kMaxPrelude = size_t{8} * 1024;
inline constexpr size_t kMaxDeclaration = 1024;
// Conditional groups (@media, @supports, @layer) nested at most this deep
// are read; deeper ones are passed over.
inline constexpr size_t kMaxGroups = 16;

// Where an @import goes: the address and media of each, in order.
struct ImportTaker {
    virtual ~ImportTaker() = default;
    virtual void take_import(std::string_view address, std::string_view media) = 0;
};

struct CssReader {
    StyleSheet* sheet = nullptr;
    ImportTaker* imports = nullptr;  // none: @import is passed over

    enum class Lex : uint8_t { normal, slash, comment, comment_star, string, string_escape, escape };
    Lex lex = Lex::normal;
    char quote = 0;

    enum class Part : uint8_t { prelude, declarations, skipped_block };
    Part part = Part::prelude;
    std::string held;  // the prelude or declaration being read
    bool held_overflow = false;
    std::string selectors;  // of the style rule whose block is read
    bool selectors_overflow = false;
    Declarations declarations;
    uint32_t block_depth = 0;  // of blocks nested in a rule's block, or of a passed-over block

    // The open conditional groups: whether each holds.
    bool groups[kMaxGroups] = {};
    size_t group_count = 0;
    size_t groups_past_limit = 0;
    bool rules_seen = false;  // an @import after a rule is passed over
    // The sheet will take more text after this (a page's next <style>
    // block): its storage keeps its room, which grows as it fills, rather
    // than being trimmed at each end.
    bool sheet_grows = false;
};

void start_css(CssReader& reader, StyleSheet& sheet, ImportTaker* imports);
void read_css(CssReader& reader, const unsigned char* bytes, size_t size);
// The end of the sheet closes what is open, as CSS reads the end.
void finish_css(CssReader& reader);

// The address of an @import's prelude ("url(a.css) screen", "'a.css'"),
// and what follows it, its media; false when it has none.
bool import_address(std::string_view prelude, std::string& address, std::string_view& media);
