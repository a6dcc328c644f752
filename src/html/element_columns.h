// The columns of the element table (html_elements.h): what the tokenizer,
// the tree builder's rules, the style sheets and the layout read of an
// element, one field each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// How the tokenizer reads what follows the start tag.
enum class ContentModel : uint8_t {
    markup,       // tags and text
    raw_dropped,  // raw text up to the end tag, never shown
    raw_shown,    // raw text up to the end tag, shown as text
    rcdata,       // text with character references up to the end tag
    script,       // script data, with its escape states, never shown
    plaintext,    // the rest of the file is text
    counted,      // tags and text, never shown, up to the matching end tag
    foreign,      // tags are foreign content (svg, math)
};

// Where the element's box stands.  A table's rows and sections are
// placed by their action: a row of a table nested in a cell begins no
// line.
enum class Display : uint8_t {
    inline_box,  // in the line
    block,       // begins and ends a line
    separated,   // a block set apart by one empty line
};

// What the layout does for the element beyond its box.
enum class Action : uint8_t {
    none,
    title,
    unordered_list,
    ordered_list,
    list_item,
    definition_list,
    definition_term,
    definition,
    quotation,  // blockquote: its text is indented
    preformatted,
    rule,
    line_break,
    image,
    link,
    table,
    caption,
    row_group,  // tbody, thead, tfoot
    row,
    cell,
};

// The one attribute of a start tag whose value the layout needs; its name
// is in the attribute table (attribute_table.h).
enum class KeptAttribute : uint8_t { none, href, alt, start, role, data };
inline constexpr size_t kKeptAttributes = 6;  // none included

// Where the page's style sheets come from (4.2.4 The link element, 4.2.3
// The base element, 4.2.6 The style element).
enum class StyleSource : uint8_t {
    none,
    style_block,  // <style>: a sheet in the page
    link,         // <link rel=stylesheet>: a sheet in a file
    base,         // <base href>: where the links' files are
};

// The open elements a start tag ends, by HTML's implied end tags (13.2.6.3
// Closing elements that have implied end tags, and the start tags of
// 13.2.6.4.7 The "in body" insertion mode and of the table modes); a start
// tag of the kind kClosesP ends a <p> besides.
enum class ImpliedEnds : uint8_t {
    none,
    list_item,      // <li>: an open <li>
    definition,     // <dd>, <dt>: an open <dd> or <dt>
    table_section,  // <tbody>, <thead>, <tfoot>: an open cell, row and section
    row,            // <tr>: an open cell and row
    cell,           // <td>, <th>: an open cell
    option,         // <option>: a current <option>
    option_group,   // <optgroup>: a current <option> and <optgroup>
    link,           // <a>: an open <a>
};

// The kinds HTML's tree builder gives an element, as far as the rules of
// content_rules.h tell them apart: the bits of a row's `tree` column.
// Those marked "derived" follow from the other columns (derived_kinds,
// open_elements.h); no row writes them.
enum TreeKind : uint16_t {
    kVoidElement = 1,       // no content, no end tag, never on the stack (13.1.2 Elements)
    kClosesP = 2,           // its start tag closes a p element in button scope (13.2.6.4.7
                            // The "in body" insertion mode)
    kScopeElement = 4,      // "has an element in scope" stops at it (13.2.4.3 The stack of
                            // open elements), and so do implied end tags and end tags;
                            // svg and math stop it too
    kSvgTextElement = 8,    // inside svg, its text is shown: svg's text content elements
    kSvgOnlyElement = 16,   // derived: outside svg, an element the table does not know
    kTableScope = 32,       // "has an element in table scope" stops at it (13.2.4.3)
    kTablePart = 64,        // a table's part: its end tag is searched for in table scope
    kStartRules = 128,      // derived: a start tag the tree builder acts on; a phrase element
                            // without it is kept on the stack only when hidden or styled
    kForeignName = 256,     // also the name of an svg or MathML element: its end tag in
                            // foreign content may be that element's
    kPlainStart = 512,      // derived: shown where its parent is; it ends what HTML says and
                            // is pushed, nothing more
    kLeavesForeign = 1024,  // its start tag ends svg or math content (13.2.6.5 The rules for
                            // parsing tokens in foreign content)
    kShownByRule = 2048,    // its start tag changes what is shown of its content (template,
                            // svg, a closed details, its summary) or, body, what is open:
                            // never taken by the plain path
    kFallback = 4096,       // its content is what a browser shows that cannot play or draw
                            // it (<object> only with `data`): not shown
    kSvgUnrendered = 8192,  // inside svg, nothing of it is drawn where it stands (defs,
                            // symbol ...): its text is not shown
    kSvgHtml = 16384,       // inside svg, its content is HTML: foreignObject
};
inline constexpr uint16_t kDerivedKinds = kSvgOnlyElement | kStartRules | kPlainStart;

// 32 bytes, so that a row's index is its offset shifted.  The columns'
// defaults are those of an inline element that acts on nothing.
struct alignas(32) ElementEntry {
    std::string_view name;
    Display display = Display::inline_box;
    Action action = Action::none;
    ContentModel content = ContentModel::markup;
    KeptAttribute kept = KeptAttribute::none;
    StyleSource styles = StyleSource::none;
    uint16_t tree = 0;  // TreeKind bits
    ImpliedEnds implied_ends = ImpliedEnds::none;
};
