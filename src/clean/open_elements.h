// The stack of open elements, as HTML's tree builder keeps it, for the
// elements of the table: what each open element lets be shown of its
// content, and what its tree-building kind is.  Its depth is bounded:
// past kMaxDepth the oldest entries are summarised by the innermost of
// them, so memory stays flat on any nesting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "html_elements.h"

// What of an element's content is shown.
enum class Shown : uint8_t {
    all,
    nothing,
    svg_text,       // svg: the text of its <text> elements alone
    summary_alone,  // a closed <details>: its <summary> alone
};

struct OpenElement {
    const ElementEntry* element = nullptr;
    Shown inside = Shown::all;
    bool foreign = false;     // inside svg or math, the element included
    bool tag_placed = false;  // its start tag reached the layout
    // Set by the style sheets' rules: its text is not shown (visibility),
    // how its box is placed (a StyledBox), and where what the selectors
    // see of it is kept (0: nowhere).
    bool invisible = false;
    uint8_t box = 0;
    uint16_t style_slot = 0;
};

struct OpenElements {
    static constexpr size_t kMaxDepth = 256;
    // Summarised at once when the stack is full, so that a page that never
    // closes its elements costs one move per kSummarisedAtOnce tags.
    static constexpr size_t kSummarisedAtOnce = 64;
    OpenElement entries[kMaxDepth];
    size_t depth = 0;
    // The entries summarised, and the innermost of them: what holds
    // below the live entries.  With none, the page's body.
    size_t summarised = 0;
    OpenElement below;
    // How many live entries each element of the table has, so that the
    // search for one that is not open, the commonest, costs nothing.
    uint32_t open_count[kElementCount] = {};
    // Pushes so far: tells the style sheets' rules that a tag was pushed.
    uint32_t pushes = 0;
};

inline const OpenElement&
current_element(const OpenElements& s)
{
    return s.depth > 0 ? s.entries[s.depth - 1] : s.below;
}

constexpr size_t
element_row(const ElementEntry* element)
{
    return static_cast<size_t>(element - kElementTable);
}

inline bool
is_open(const OpenElements& s, const ElementEntry* element)
{
    return s.open_count[element_row(element)] > 0;
}

// Closes the live entries from `depth` up.
inline void
pop_elements(OpenElements& s, size_t depth)
{
    for (size_t i = depth; i < s.depth; ++i)
        --s.open_count[element_row(s.entries[i].element)];
    s.depth = depth;
}

inline void
push_element(OpenElements& s, const OpenElement& entry)
{
    if (s.depth == OpenElements::kMaxDepth) [[unlikely]] {
        constexpr size_t kDropped = OpenElements::kSummarisedAtOnce;
        for (size_t i = 0; i < kDropped; ++i)
            --s.open_count[element_row(s.entries[i].element)];
        s.below = s.entries[kDropped - 1];
        s.summarised += kDropped;
        std::memmove(s.entries, s.entries + kDropped, (s.depth - kDropped) * sizeof s.entries[0]);
        s.depth -= kDropped;
    }
    s.entries[s.depth++] = entry;
    ++s.pushes;
    ++s.open_count[element_row(entry.element)];
}

// An end tag that matches no live entry while entries are summarised
// closes one of them: their names are not kept.
inline void
close_summarised(OpenElements& s)
{
    if (s.depth > 0 || s.summarised == 0)
        return;
    if (--s.summarised == 0)
        s.below = OpenElement{};
}

// --- Tree-building kinds of the elements, by name ----------------------------

enum ElementKind : uint16_t {
    kVoidElement = 1,       // no content and no end tag: never on the stack
    kClosesP = 2,           // its start tag ends an open <p>
    kScopeElement = 4,      // implied end tags and end tags stop at it
    kSvgTextElement = 8,    // inside svg, its text is shown
    kSvgOnlyElement = 16,   // outside svg, an element the table does not know
    kTableScope = 32,       // the search for a table's part stops at it
    kTablePart = 64,        // searched for in table scope
    kStartRules = 128,      // a start tag the tree builder acts on: a phrase
                            // element without it is kept only when hidden
    kForeignName = 256,     // also the name of an svg or math element
    kPlainStart = 512,      // shown where its parent is: ends what HTML says
                            // and is pushed, nothing more
    kFallback = 1024,       // its content is what a browser without it shows
                            // (<object> only with `data`): not shown
    kSvgUnrendered = 2048,  // inside svg, nothing of it is drawn: its text
                            // is not shown
};

inline constexpr std::string_view kVoidElements[] = {"base", "br", "embed", "hr", "img", "input", "link", "meta"};
inline constexpr std::string_view kClosesPElements[] = {
    "address",   "article",  "aside",      "blockquote", "center",  "details", "dialog", "dir",  "div", "dd", "dl",
    "dt",        "fieldset", "figcaption", "figure",     "footer",  "form",    "h1",     "h2",   "h3",  "h4", "h5",
    "h6",        "header",   "hgroup",     "hr",         "li",      "listing", "main",   "menu", "nav", "ol", "p",
    "plaintext", "pre",      "search",     "section",    "summary", "table",   "ul",     "xmp"};
inline constexpr std::string_view kScopeElements[] = {"caption", "math", "svg", "table", "td", "template", "th"};
inline constexpr std::string_view kSvgTextElements[] = {"text", "textpath", "tspan"};
inline constexpr std::string_view kSvgUnrenderedElements[] = {"clippath", "defs",    "marker",
                                                              "mask",     "pattern", "symbol"};
// <foreignObject> holds HTML inside svg.
inline constexpr std::string_view kSvgOnlyElements[] = {"foreignobject"};
inline constexpr std::string_view kFallbackElements[] = {"audio", "canvas", "object", "video"};
// Besides the kinds above and the elements whose content is not markup.
inline constexpr std::string_view kStartRuleElements[] = {"a",        "body",     "dd",     "details", "dt",    "li",
                                                          "math",     "optgroup", "option", "svg",     "tbody", "td",
                                                          "template", "tfoot",    "th",     "thead",   "tr"};
inline constexpr std::string_view kForeignNames[] = {"a",   "font", "math",     "script", "style",
                                                     "svg", "text", "textpath", "title",  "tspan"};
// The elements whose start tag changes what is shown of their content.
inline constexpr std::string_view kShownByRule[] = {"body", "details", "math", "summary", "svg", "template"};
inline constexpr std::string_view kTableScopeElements[] = {"table", "template"};
inline constexpr std::string_view kTableParts[] = {"caption", "table", "tbody", "td", "tfoot", "th", "thead", "tr"};

constexpr std::array<uint16_t, kElementCount>
make_element_kinds()
{
    std::array<uint16_t, kElementCount> kinds{};
    auto mark = [&kinds](const auto& names, uint16_t kind) {
        for (std::string_view name : names)
            kinds[element_row(find_element(name))] |= kind;
    };
    mark(kVoidElements, kVoidElement);
    mark(kClosesPElements, kClosesP);
    mark(kScopeElements, kScopeElement);
    mark(kSvgTextElements, kSvgTextElement | kSvgOnlyElement);
    mark(kSvgUnrenderedElements, kSvgUnrendered | kSvgOnlyElement);
    mark(kSvgOnlyElements, kSvgOnlyElement);
    mark(kFallbackElements, kFallback | kStartRules);
    mark(kTableScopeElements, kTableScope);
    mark(kTableParts, kTablePart);
    mark(kStartRuleElements, kStartRules);
    mark(kForeignNames, kForeignName);
    for (size_t row = 0; row < kElementCount; ++row) {
        if ((kinds[row] & (kVoidElement | kClosesP | kSvgOnlyElement)) != 0 ||
            kElementTable[row].content != ContentModel::markup)
            kinds[row] |= kStartRules;
        if ((kinds[row] & (kVoidElement | kSvgOnlyElement)) == 0 && kElementTable[row].content == ContentModel::markup)
            kinds[row] |= kPlainStart;
    }
    for (std::string_view name : kShownByRule)
        kinds[element_row(find_element(name))] &= static_cast<uint16_t>(~kPlainStart);
    for (std::string_view name : kFallbackElements)
        kinds[element_row(find_element(name))] &= static_cast<uint16_t>(~kPlainStart);
    return kinds;
}

inline constexpr std::array<uint16_t, kElementCount> kElementKinds = make_element_kinds();

inline bool
has_kind(const ElementEntry* element, uint16_t kind)
{
    return element != nullptr && (kElementKinds[element_row(element)] & kind) != 0;
}

// The open elements a start tag ends, by HTML's implied end tags (and a
// start tag of kClosesP ends a <p>).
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

constexpr std::array<ImpliedEnds, kElementCount>
make_implied_ends()
{
    std::array<ImpliedEnds, kElementCount> ends{};
    struct Row {
        std::string_view name;
        ImpliedEnds ends;
    };
    constexpr Row kRows[] = {
        {"a", ImpliedEnds::link},
        {"dd", ImpliedEnds::definition},
        {"dt", ImpliedEnds::definition},
        {"li", ImpliedEnds::list_item},
        {"optgroup", ImpliedEnds::option_group},
        {"option", ImpliedEnds::option},
        {"tbody", ImpliedEnds::table_section},
        {"td", ImpliedEnds::cell},
        {"tfoot", ImpliedEnds::table_section},
        {"th", ImpliedEnds::cell},
        {"thead", ImpliedEnds::table_section},
        {"tr", ImpliedEnds::row},
    };
    for (const Row& row : kRows)
        ends[element_row(find_element(row.name))] = row.ends;
    return ends;
}

inline constexpr std::array<ImpliedEnds, kElementCount> kImpliedEnds = make_implied_ends();
