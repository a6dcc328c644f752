// What the tokenizer hands on: a tag, with the value of its element's kept
// attribute, and what it reads after a tag, as the one who takes the tags
// decides it.
#pragma once

#include <cstdint>

#include "html/html_elements.h"
#include "layout/kept_text.h"

// The attributes whose presence the tree builder's rules and the selectors
// read, as bits.
enum TagAttribute : uint8_t {
    kHiddenAttribute = 1,     // hidden
    kOpenAttribute = 2,       // open (of details)
    kFontStyleAttribute = 4,  // color, face or size (of font)
    kCheckedAttribute = 8,    // checked: read by :checked and :default
    kStyledAttribute = 16,    // set by the style sheets' rules: kept open
    kDisabledAttribute = 32,  // disabled: read by :disabled
    kSelectedAttribute = 64,  // selected (of option): read by :checked and :default
};

// The attributes the style sheets read, with their values, kept only
// while a bit of `wanted` asks for them: `style` of any tag, `class` and
// `id` when a rule could test them, `rel`, `href` and `media` of <link>,
// <base> and <style>.
enum StyleValue : uint8_t { kStyleValue, kClassValue, kIdValue, kRelValue, kHrefValue, kMediaValue, kStyleValues };

inline constexpr uint8_t kLinkValueBits = 1 << kRelValue | 1 << kHrefValue | 1 << kMediaValue;

struct StyleAttributes {
    uint8_t wanted = 0;   // of any tag
    uint8_t present = 0;  // of this tag
    KeptText values[kStyleValues];
};

// A tag: its element (nullptr for one the table does not know), the value
// of the attribute its row of the table keeps, and which of the attributes
// above it has.
struct TagToken {
    const ElementEntry* element = nullptr;
    bool closing = false;
    bool self_closing = false;
    uint8_t attributes = 0;
    KeptText value;
    // The values the style sheets read; nullptr when they read none.
    StyleAttributes* styling = nullptr;
};

// How the text after a tag is read: as markup, or up to the end tag of
// `element` as RCDATA, raw text or script data, or to the end of the file.
enum class TextMode : uint8_t { markup, rcdata, rawtext, script_data, plaintext };

struct TextContent {
    TextMode mode = TextMode::markup;
    const ElementEntry* element = nullptr;
    bool shown = false;  // whether RCDATA or raw text is handed on as text
};
