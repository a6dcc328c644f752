// The tag table: the one place that knows which tags act, how their names
// are recognised and which of them an action acts on.  dispatch_tag walks
// it row by row; the bulk scan derives from it at compile time which lookup
// texts can act at all and which rows to try, so that a new row acts
// through both.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "untag/ascii.h"
#include "untag/records.h"
#include "untag/run_state.h"

using TagHandler = void (*)(RunState& run);

// The tag actions.  Each does its work whenever it runs; the row that runs
// it says on which tags it runs.
void on_anchor(RunState& run);
void on_literal(RunState& run);
void on_break(RunState& run);
void on_table(RunState& run);
void on_cell(RunState& run);
void on_row(RunState& run);

// How a row's name is compared with the lookup text: the tag text after a
// leading '/', lower-cased.
enum class TagMatch : uint8_t {
    exact,         // the lookup text is the name, no more, no less
    prefix,        // it begins with the name, whatever follows
    first_letter,  // it begins with the name, which is one letter
};

// The tags a row's handler runs on; on the others that the row takes the
// tag only sets closing_tag.
enum class TagActs : uint8_t {
    on_both,             // opening and closing tags
    on_closing,          // closing tags only
    while_keeping_urls,  // opening and closing tags while keep_urls is on
};

struct TagEntry {
    std::string_view name;
    TagMatch match;
    TagHandler handler;
    TagActs acts = TagActs::on_both;
};

// Searched from the first row: the first row that takes the lookup text is
// the one that runs.  Every text beginning with 'a' is an anchor.
inline constexpr TagEntry kTagTable[] = {
    {"a", TagMatch::first_letter, on_anchor, TagActs::while_keeping_urls},
    {"blockquote", TagMatch::exact, on_literal},
    {"br", TagMatch::exact, on_break},
    {"listing", TagMatch::exact, on_literal},
    {"plaintext", TagMatch::exact, on_literal},
    {"table", TagMatch::prefix, on_table},
    {"td", TagMatch::exact, on_cell, TagActs::on_closing},
    {"th", TagMatch::exact, on_cell, TagActs::on_closing},
    {"tr", TagMatch::exact, on_row, TagActs::on_closing},
    {"xmp", TagMatch::exact, on_literal},
};

inline constexpr size_t kTagRows = std::size(kTagTable);

// The characters of a name that are compared with the lookup text.
constexpr size_t
compared_length(const TagEntry& row)
{
    return row.match == TagMatch::first_letter ? 1 : row.name.size();
}

// Whether `row` takes a lookup text whose characters, in any letter case,
// begin at `lookup`.  `length` is their number before the first NUL, or any
// number above the longest name's length when there are more: only that
// many characters are ever looked at.  The first `known` of them are known
// to be the name's, where the name has them.
constexpr bool
row_takes(const TagEntry& row, const unsigned char* lookup, size_t length, size_t known = 0)
{
    size_t compared = compared_length(row);
    if (row.match == TagMatch::exact ? length != compared : length < compared)
        return false;
    for (size_t i = known; i < compared; ++i) {
        if (lower_ascii(lookup[i]) != static_cast<unsigned char>(row.name[i]))
            return false;
    }
    return true;
}

// Whether a handler with `acts` runs on a tag.
constexpr bool
tag_acts(TagActs acts, bool closing, bool keep_urls)
{
    switch (acts) {
    case TagActs::on_both:
        return true;
    case TagActs::on_closing:
        return closing;
    case TagActs::while_keeping_urls:
        return keep_urls;
    }
    return false;
}

// The action of the row that took the tag just read, after closing_tag
// has been set for it.
inline void
run_tag_row(RunState& run, const TagEntry& row)
{
    if (tag_acts(row.acts, run.markup.closing_tag != 0, run.options.keep_urls != 0))
        row.handler(run);
}

inline constexpr size_t kLongestTagName =
    std::ranges::max(kTagTable, {}, [](const TagEntry& row) { return row.name.size(); }).name.size();

// A name that some lookup text can match: not empty, no upper-case letter
// (the lookup text is lower-cased), no NUL or '>' (they end the tag text),
// no leading '/' (that marks a closing tag and is not part of the lookup
// text); a first-letter row's name is that letter.
constexpr bool
is_usable_row(const TagEntry& row)
{
    if (row.name.empty() || row.name[0] == '/')
        return false;
    if (row.match == TagMatch::first_letter && row.name.size() != 1)
        return false;
    for (char name_char : row.name) {
        unsigned char ch = static_cast<unsigned char>(name_char);
        if (ch == 0 || ch == '>' || lower_ascii(ch) != ch)
            return false;
    }
    return true;
}

static_assert(std::ranges::all_of(kTagTable, is_usable_row),
              "every row of kTagTable must be able to match a lookup text");
