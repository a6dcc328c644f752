// The page's sheets: <style> blocks read as they stream, linked sheets
// through the run's sheet files, and the cascade for each start tag.
#include "css/css_page.h"

#include <algorithm>
#include <cstring>

#include "css/css_files.h"
#include "css/css_media.h"
#include "css/css_text.h"
#include "css/sheet_paths.h"
#include "untag/text_stream.h"

namespace {

// An absent attribute gives an empty view, the same as an empty one. For `media` that is enough,
// as an empty query list holds; where the difference matters, has_value is asked.
std::string_view
value_of(const TagToken& tag, StyleValue which)
{
    const StyleAttributes* styling = tag.styling;
    if (styling == nullptr || (styling->present & (1U << which)) == 0)
        return {};
    return styling->values[which].view();
}

bool
has_value(const TagToken& tag, StyleValue which)
{
    return tag.styling != nullptr && (tag.styling->present & (1U << which)) != 0;
}

// The page's flags only gather here, and stay set until start_css_page clears them. The bits set
// on the tag follow the page's flags, so they cover earlier sheets as well as this one.
void
want_values(CssPage& page, const StyleSheet& sheet, const TagToken* tag)
{
    page.uses_class = page.uses_class || sheet.uses_class;
    page.uses_id = page.uses_id || sheet.uses_id;
    page.uses_siblings = page.uses_siblings || sheet.uses_siblings;
    if (tag != nullptr && tag->styling != nullptr) {
        if (page.uses_class)
            tag->styling->wanted |= 1U << kClassValue;
        if (page.uses_id)
            tag->styling->wanted |= 1U << kIdValue;
    }
}

// Whether `rel` names a style sheet, as one of its words.
bool
names_stylesheet(std::string_view rel)
{
    size_t i = 0;
    while (i < rel.size()) {
        while (i < rel.size() && is_css_space(rel[i]))
            ++i;
        size_t start = i;
        while (i < rel.size() && !is_css_space(rel[i]))
            ++i;
        std::string_view word = rel.substr(start, i - start);
        if (equals_ascii_lower(word, "stylesheet"))
            return true;
        if (equals_ascii_lower(word, "alternate"))
            return false;
    }
    return false;
}

// An id or class left out keeps a null data(), which grow_tracked and track_element read as "no
// such attribute".
StyledElement
view_of(const TrackedElement& tracked, bool has_id, bool has_class)
{
    StyledElement view;
    view.element = tracked.element;
    view.hidden = tracked.hidden;
    if (has_id)
        view.id = std::string_view(tracked.id, tracked.id_size);
    if (has_class)
        view.class_names = std::string_view(tracked.class_names, tracked.class_size);
    return view;
}

void
grow_tracked(CssPage& page, size_t slot)
{
    // Doubles the room, up to one slot past kMaxTrackedElements: with 512 elements open,
    // element_style still needs a view for the next tag, though track_element will not keep it. So
    // 256 grows to 512, and 512 to 513.
    size_t size = std::min(std::max<size_t>(slot + 1, page.tracked.size() * 2), kMaxTrackedElements + 1);
    size_t before = page.tracked.size();
    page.tracked.resize(std::max(size, slot + 1));
    page.views.resize(page.tracked.size());
    // The views see the tracked elements' copies where they now are.
    for (size_t i = 0; i < before; ++i) {
        // The resize may have moved the arrays inside the tracked elements, which would leave
        // these views on freed memory. A null data() is left null, so that an absent attribute
        // stays absent.
        StyledElement& view = page.views[i];
        if (view.id.data() != nullptr)
            view.id = std::string_view(page.tracked[i].id, view.id.size());
        if (view.class_names.data() != nullptr)
            view.class_names = std::string_view(page.tracked[i].class_names, view.class_names.size());
    }
}

// Slots up to `slot` exist; kMaxTrackedElements + 1 at most.
inline void
make_room(CssPage& page, size_t slot)
{
    if (slot >= page.tracked.size()) [[unlikely]]
        grow_tracked(page, slot);
}

constexpr uint8_t kStateAttributes = kCheckedAttribute | kDisabledAttribute | kSelectedAttribute;

// What the selectors see of a tag's own values, as far as a tracked
// element keeps them.
void
fill_view(StyledElement& view, const TagToken& tag)
{
    const StyleAttributes* styling = tag.styling;
    unsigned present = styling != nullptr ? styling->present : 0;
    view.element = tag.element;
    view.hidden = (tag.attributes & kHiddenAttribute) != 0;
    view.states = tag.attributes & kStateAttributes;
    // Cut to the size of the array that track_element copies it into. Until then the view points
    // into the tag's own values.
    view.id = (present & (1U << kIdValue)) != 0 ? styling->values[kIdValue].view().substr(0, sizeof(TrackedElement::id))
                                                : std::string_view();
    view.class_names = (present & (1U << kClassValue)) != 0
                           ? styling->values[kClassValue].view().substr(0, sizeof(TrackedElement::class_names))
                           : std::string_view();
    // The slot may still hold what an earlier element left there, so the sibling fields are set
    // back. `ancestry` is not touched here: element_style sets it itself.
    view.position = 0;
    view.type_position = 0;
    view.sibling_at = kNotRecorded;
}

}  // namespace

// Has to come before anything else is done for a page. `tracked` and `views` keep their storage
// from the page before; tracked_count at 0 is what frees their slots. A caller that wants other
// values of page_sheets or main_words sets them after this call.
void
start_css_page(CssPage& page, SheetCache& cache, bool enabled, DosHost* host, const std::string& page_path)
{
    page.sheet_cache = &cache;
    page.enabled = enabled;
    page.engaged = false;
    page.page_sheets = true;
    page.main_words = false;
    page.host = host;
    page.folder.clear();
    // The folder keeps its separator: "docs/a.html" gives "docs/", and a bare "a.html" leaves it
    // empty.
    size_t cut = page_path.find_last_of("/\\");
    if (cut != std::string::npos)
        page.folder = page_path.substr(0, cut + 1);
    page.base.clear();
    page.linked = 0;
    page.sheets = PageSheets{};
    page.class_lists.clear();
    page.held.clear();
    page.rules = 0;
    page.uses_class = false;
    page.uses_id = false;
    page.uses_siblings = false;
    clear_siblings(page.siblings);
    page.opened = 0;
    page.in_style_block = false;
    page.block_sheet.reset();
    page.own_sheet.reset();
    page.block_first_rule = 0;
    page.tracked_count = 0;
}

void
start_css_page(CssPage& page, SheetCache& cache, DosHost& host, const TextInput& in, const std::string& base)
{
    // With no base and no host path, the host passed on is null, and that alone makes
    // take_link_element pass over every link.
    if (base.empty()) {
        start_css_page(page, cache, true, in.host_path.empty() ? nullptr : &host, in.host_path);
        return;
    }
    // `base` goes in as if it were a page's path. As it ends in a separator, the cut at the last
    // one keeps it whole; without it, the last folder's name would be lost.
    start_css_page(page, cache, true, &host, base);
}

void
add_page_sheet(CssPage& page, const std::shared_ptr<const StyleSheet>& sheet, size_t depth)
{
    if (depth > kMaxImportDepth)
        return;
    // Imported sheets go in first, so that the rules of the sheet that imports them come later in
    // order. This is done before the test for an empty sheet, since a sheet may hold nothing but
    // imports.
    for (const auto& imported : sheet->imports)
        add_page_sheet(page, imported, depth + 1);
    if (sheet->rules.empty() && !sheet->over_limit)
        return;
    // Passing a bound sets the page's sheets aside as a whole, instead of applying some of the
    // rules without the others.
    if (sheet->over_limit || page.rules + sheet->rules.size() > kMaxPageRules) {
        page.enabled = false;
        return;
    }
    page.rules += sheet->rules.size();
    add_sheet(page.sheets, *sheet);
    // page.sheets refers to the sheet by plain pointer, so the page has to share its ownership for
    // as long as it is indexed.
    page.held.push_back(sheet);
    // element_keys is given this cache along with the sheets, so it is emptied whenever rules are
    // added, here and in add_block_rules.
    page.class_lists.clear();
    want_values(page, *sheet, nullptr);
}

void
take_link_element(CssPage& page, const TagToken& tag)
{
    if (page.host == nullptr || !page.page_sheets || !names_stylesheet(value_of(tag, kRelValue)) ||
        !has_value(tag, kHrefValue) || !media_matches(value_of(tag, kMediaValue)))
        return;
    std::string path;
    if (!resolve_sheet_path(page.folder, page.base, value_of(tag, kHrefValue), path))
        return;
    std::shared_ptr<const StyleSheet> sheet = load_sheet_file(*page.sheet_cache, *page.host, path, page.linked);
    if (sheet != nullptr) {
        add_page_sheet(page, sheet);
        // add_page_sheet gathered the flags without a tag; this second call also sets the wanted
        // bits on the tag's styling.
        want_values(page, *sheet, &tag);
    }
}

void
take_base_element(CssPage& page, const TagToken& tag)
{
    // The first <base href> counts; one that is no relative path leaves
    // the linked sheets where the page is.
    static constexpr const char* kNone = "\n";
    if (!page.page_sheets || !has_value(tag, kHrefValue) || !page.base.empty())
        return;
    std::string folder;
    // The newline stands for a base that was refused: as it is not empty, the test above passes
    // over a later <base>.
    page.base = relative_base_folder(value_of(tag, kHrefValue), folder) ? folder : kNone;
}

namespace {

// Whether the page's own sheet is the last of its sheets: the rules of a
// block read into it then come after every rule before.
bool
own_sheet_is_last(const CssPage& page)
{
    // A linked sheet added since the last block makes this false. The next block then starts a new
    // sheet, as its rules have to come after the linked ones.
    return page.own_sheet != nullptr && !page.sheets.sheets.empty() &&
           page.sheets.sheets.back() == page.own_sheet.get();
}

// A block's rules added to the page's own sheet, which holds them already.
void
add_block_rules(CssPage& page, const StyleSheet& sheet)
{
    // Only the block's own rules are counted, as the earlier ones already were: with
    // block_first_rule at 10 and 13 rules in the sheet, 3 are added.
    if (sheet.over_limit || page.rules + (sheet.rules.size() - page.block_first_rule) > kMaxPageRules) {
        page.enabled = false;
        return;
    }
    if (sheet.rules.size() == page.block_first_rule)
        return;
    page.rules += sheet.rules.size() - page.block_first_rule;
    add_last_sheet_rules(page.sheets, static_cast<uint32_t>(page.block_first_rule));
    page.class_lists.clear();
    want_values(page, sheet, nullptr);
}

}  // namespace

void
begin_style_block(CssPage& page, const TagToken& tag)
{
    // Set even for a block whose rules are not wanted. Its null block_sheet then makes
    // read_style_block and end_style_block pass over the contents.
    page.in_style_block = true;
    page.style_bytes = 0;
    page.block_sheet.reset();
    if (!page.page_sheets || !media_matches(value_of(tag, kMediaValue)))
        return;
    // The blocks' sheet holds as many rules as a page takes: one that
    // passed its bound would lose the rules the page has indexed.
    static_assert(kMaxSheetRules >= kMaxPageRules);
    if (!own_sheet_is_last(page) || page.own_sheet->over_limit)
        page.own_sheet = std::make_shared<StyleSheet>();
    page.block_sheet = page.own_sheet;
    // Taken before the reader adds anything, as end_style_block tells the new rules from the
    // indexed ones by it.
    page.block_first_rule = page.own_sheet->rules.size();
    start_css(page.reader, *page.block_sheet, nullptr);
    page.reader.sheet_grows = true;
}

void
read_style_block(CssPage& page, const unsigned char* text, size_t size)
{
    if (page.block_sheet == nullptr || page.style_bytes >= kMaxSheetBytes)
        return;
    // The text comes in pieces, and the bound holds for their sum: with 1,048,000 bytes read, a
    // piece of 1,000 gives only 576. The test above keeps the subtraction from wrapping below
    // zero.
    size_t taken = size < kMaxSheetBytes - page.style_bytes ? size : kMaxSheetBytes - page.style_bytes;
    page.style_bytes += taken;
    read_css(page.reader, text, taken);
}

void
end_style_block(CssPage& page)
{
    page.in_style_block = false;
    if (page.block_sheet == nullptr)
        return;
    // The reader has to finish before the rules are counted and indexed below.
    finish_css(page.reader);
    std::shared_ptr<const StyleSheet> sheet = std::move(page.block_sheet);
    page.block_sheet.reset();
    // When the sheet is already the page's last, only its new rules are indexed; adding it again
    // would count the earlier ones twice. Otherwise it is not yet among the page's sheets and goes
    // in whole.
    if (own_sheet_is_last(page))
        add_block_rules(page, *sheet);
    else
        add_page_sheet(page, sheet);
}

// Fills the view at the slot the element will take if it is pushed, finds the keys its rules could
// be under, and runs the cascade only when there may be one. page.enabled is not tested here.
Declarations
element_style(CssPage& page, const TagToken& tag)
{
    const StyleAttributes* styling = tag.styling;
    unsigned present = styling != nullptr ? styling->present : 0;
    Declarations style_attribute;
    if ((present & (1U << kStyleValue)) != 0 && page.page_sheets)
        read_declarations(style_attribute, styling->values[kStyleValue].view());
    if (page.sheets.sheets.empty())
        return style_attribute;
    size_t at = page.tracked_count;
    // Comes before any reference into `views` is taken, since growing the vector would leave such
    // a reference dangling.
    make_room(page, at);
    // The view sees the tag's own values, as far as a tracked element
    // keeps them; track_element copies them once the element is pushed.
    StyledElement& view = page.views[at];
    fill_view(view, tag);
    bool siblings = page.uses_siblings && at < kMaxTrackedElements;
    if (siblings)
        place_among_siblings(page.siblings, at, page.tracked.data(), page.views.data(), view);
    static const AncestorBits kNoAncestors;
    const AncestorBits& around = at > 0 ? page.views[at - 1].ancestry : kNoAncestors;
    // A copy of the parent's bits, which element_keys is handed along with the element. `around`
    // still refers to the parent's slot, so the cascade sees the surroundings without the element
    // itself.
    view.ancestry = around;
    ElementKeys keys;
    element_keys(page.sheets, page.class_lists, view, around, keys, view.ancestry);
    Declarations style = keys.count == 0 && !page.sheets.any_other
                             ? style_attribute_alone(style_attribute)
                             : cascade_style(page.sheets, page.views.data(), at + 1, sibling_views(page.siblings),
                                             around, keys, style_attribute);
    // Recorded only after the cascade, so that the element is not found among its own earlier
    // siblings.
    if (siblings)
        record_sibling(page.siblings, at, view);
    return style;
}

// Such an element is not pushed, but it still has to count for the siblings after it. Its view is
// a local one, so no slot is filled for it.
void
record_unknown_element(CssPage& page, const TagToken& tag)
{
    size_t at = page.tracked_count;
    if (!page.enabled || !page.uses_siblings || at >= kMaxTrackedElements)
        return;
    make_room(page, at);
    StyledElement view;
    fill_view(view, tag);
    place_among_siblings(page.siblings, at, page.tracked.data(), page.views.data(), view);
    record_sibling(page.siblings, at, view);
}

// With a tag and at least one sheet, this relies on element_style having just filled the view at
// the same slot. Another tag styled in between would leave the wrong values there.
void
track_element(CssPage& page, size_t slot, const ElementEntry* element, const TagToken* tag)
{
    if (slot >= kMaxTrackedElements) {
        page.enabled = false;
        return;
    }
    make_room(page, slot);
    // element_style has filled the view of a tag it styled: its values are
    // copied here, for as long as it stays open.
    if (tag != nullptr && !page.sheets.sheets.empty()) {
        TrackedElement& tracked = page.tracked[slot];
        StyledElement& view = page.views[slot];
        tracked.element = element;
        // Serials start at 1 and go up with each push, so elements that hold the same slot one
        // after the other can be told apart.
        tracked.serial = ++page.opened;
        tracked.hidden = view.hidden;
        copy_bounded(tracked.id, tracked.id_size, view.id);
        copy_bounded(tracked.class_names, tracked.class_size, view.class_names);
        // The view moves from the tag's values to the copies, which stay while the element is
        // open.
        if (view.id.data() != nullptr)
            view.id = std::string_view(tracked.id, tracked.id_size);
        if (view.class_names.data() != nullptr)
            view.class_names = std::string_view(tracked.class_names, tracked.class_size);
    } else {
        TrackedElement& tracked = page.tracked[slot];
        tracked.element = element;
        tracked.serial = ++page.opened;
        tracked.hidden = false;
        tracked.id_size = 0;
        tracked.class_size = 0;
        StyledElement& view = page.views[slot];
        view = view_of(tracked, false, false);
        // Without a styled view, the bits are the parent's and the element's own type. A <body>
        // opened before the first <style> can thus still be found by a later rule such as "body
        // p".
        view.ancestry = slot > 0 ? page.views[slot - 1].ancestry : AncestorBits{};
        if (element != nullptr)
            view.ancestry.add(index_key(IndexKind::type, element->name));
    }
    // Also drops the slots above, whose elements are no longer open; what they hold is written
    // over when they are used again.
    page.tracked_count = slot + 1;
}
