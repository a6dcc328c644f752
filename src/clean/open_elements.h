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
};

inline const OpenElement&
current_element(const OpenElements& s)
{
    return s.depth > 0 ? s.entries[s.depth - 1] : s.below;
}

inline void
push_element(OpenElements& s, const OpenElement& entry)
{
    if (s.depth == OpenElements::kMaxDepth) [[unlikely]] {
        constexpr size_t kDropped = OpenElements::kSummarisedAtOnce;
        s.below = s.entries[kDropped - 1];
        s.summarised += kDropped;
        std::memmove(s.entries, s.entries + kDropped, (s.depth - kDropped) * sizeof s.entries[0]);
        s.depth -= kDropped;
    }
    s.entries[s.depth++] = entry;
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

enum ElementKind : uint8_t {
    kVoidElement = 1,     // no content and no end tag: never on the stack
    kClosesP = 2,         // its start tag ends an open <p>
    kScopeElement = 4,    // implied end tags and end tags stop at it
    kSvgTextElement = 8,  // inside svg, its text is shown
    kSvgOnlyElement = 16, // outside svg, an element the table does not know
};

inline constexpr std::string_view kVoidElements[] = {"br", "embed", "hr", "img", "meta"};
inline constexpr std::string_view kClosesPElements[] = {
    "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dd", "dl",
    "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
    "header", "hgroup", "hr", "li", "listing", "main", "menu", "nav", "ol", "p", "plaintext", "pre",
    "search", "section", "summary", "table", "ul", "xmp"};
inline constexpr std::string_view kScopeElements[] = {"caption", "math", "svg", "table", "td", "template", "th"};
inline constexpr std::string_view kSvgTextElements[] = {"text", "textpath", "tspan"};

constexpr size_t
element_row(const ElementEntry* element)
{
    return static_cast<size_t>(element - kElementTable);
}

constexpr std::array<uint8_t, kElementCount>
make_element_kinds()
{
    std::array<uint8_t, kElementCount> kinds{};
    auto mark = [&kinds](const auto& names, uint8_t kind) {
        for (std::string_view name : names)
            kinds[element_row(find_element(name))] |= kind;
    };
    mark(kVoidElements, kVoidElement);
    mark(kClosesPElements, kClosesP);
    mark(kScopeElements, kScopeElement);
    mark(kSvgTextElements, kSvgTextElement | kSvgOnlyElement);
    return kinds;
}

inline constexpr std::array<uint8_t, kElementCount> kElementKinds = make_element_kinds();

inline bool
has_kind(const ElementEntry* element, uint8_t kind)
{
    return element != nullptr && (kElementKinds[element_row(element)] & kind) != 0;
}
