// The style sheets of the page being converted, and what their rules make
// of each element as its start tag is read: its box, whether it and its
// content are shown.  The sheets are the page's <style> blocks, its
// linked sheets when it was opened from a folder or --base= names one,
// and its style attributes; each applies from where it is read on.  A page without any
// costs a test per tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "css/css_files.h"
#include "css/css_match.h"
#include "css/css_reader.h"
#include "css/css_sheet.h"
#include "css/css_siblings.h"
#include "html/tag_token.h"

struct DosHost;
struct TextInput;

// How an element's box is placed, beside what the element table says.
enum StyledBox : uint8_t {
    kBoxAsTable = 0,
    kBoxBreaks = 1,     // an inline element made a block: begins and ends a line
    kBoxInLine = 2,     // a block made inline: placed as inline text is
    kBoxContainer = 4,  // flex or grid: its children are blocks
    // display: table, a row group, table-row, table-cell: placed as the
    // table element of that part is (a TablePart, in these bits).
    kBoxTablePart = 8 | 16 | 32,
    kBoxTrims = 64,  // inline-block: the white space at its inner edges is dropped
};
inline constexpr unsigned kBoxTablePartShift = 3;

// The open elements tracked for the selectors, at most; past it the
// sheets are set aside for the rest of the page.
inline constexpr size_t kMaxTrackedElements = 512;
// The most linked and imported sheets a page reads, and @import's depth.
inline constexpr size_t kMaxLinkedSheets = 16;
inline constexpr size_t kMaxImportDepth = 4;
// The most bytes read of a sheet or a <style> block; the rest is passed over.
inline constexpr size_t kMaxSheetBytes = size_t{1} << 20;

struct CssPage {
    bool enabled = false;  // the run reads style sheets, and no bound was met
    bool engaged = false;  // a style sheet or a style attribute was met: every tag is styled
    // The page's own sheets are read: its <style> blocks, linked sheets and
    // style attributes (not with --no-css, where only --main's rules apply).
    bool page_sheets = true;
    bool main_words = false;  // --main: class names and ids of boilerplate are hidden
    // Where linked sheets are looked for: the host, and the host folder of
    // the page ("" for the current one, else ending in its separator); no
    // host for a page read from a stream.
    DosHost* host = nullptr;
    // The run's cache of the sheets read (css_files.h).
    SheetCache* sheet_cache = nullptr;
    std::string folder;
    std::string base;  // a relative <base href>'s folder, '/'-separated
    size_t linked = 0;

    PageSheets sheets;
    ClassListCache class_lists;
    std::vector<std::shared_ptr<const StyleSheet>> held;
    size_t rules = 0;
    bool uses_class = false;
    bool uses_id = false;
    bool uses_siblings = false;
    SiblingRecord siblings;
    uint32_t opened = 0;  // elements tracked so far: the next one's serial

    // A <style> block being read, into the sheet of the page's own blocks
    // since the last linked sheet: blocks one after another share one
    // sheet, which grows by each, so that a page costs its rules, however
    // many blocks hold them.  `block_first_rule` is where the block's own
    // rules begin in it.
    bool in_style_block = false;
    size_t style_bytes = 0;
    std::shared_ptr<StyleSheet> block_sheet;
    std::shared_ptr<StyleSheet> own_sheet;
    size_t block_first_rule = 0;
    CssReader reader;

    // As deep as the page's open elements have gone, and no deeper.
    std::vector<TrackedElement> tracked;
    std::vector<StyledElement> views;
    size_t tracked_count = 0;
};

// Before a page: whether sheets are read, and where linked ones are.
void start_css_page(CssPage& page, SheetCache& cache, bool enabled, DosHost* host, const std::string& page_path);
// Before a page read from `in` through `host`: its linked sheets are read from `base`
// (a host folder ending in its separator) when that is given, else from
// the page's folder, and not at all for a stream.
void start_css_page(CssPage& page, SheetCache& cache, DosHost& host, const TextInput& in, const std::string& base);
// Adds a sheet and what it imports to the page's sheets.
void add_page_sheet(CssPage& page, const std::shared_ptr<const StyleSheet>& sheet, size_t depth = 0);
// What the page's <link rel=stylesheet> or <base> asks for.
void take_link_element(CssPage& page, const TagToken& tag);
void take_base_element(CssPage& page, const TagToken& tag);
// A <style> block: its start, its text, its end.
void begin_style_block(CssPage& page, const TagToken& tag);
void read_style_block(CssPage& page, const unsigned char* text, size_t size);
void end_style_block(CssPage& page);

// The style of an element whose start tag is read, `tracked_count` open
// elements around it.
Declarations element_style(CssPage& page, const TagToken& tag);
// Records, as a sibling, an element the element table does not know,
// `tracked_count` open elements around it.
void record_unknown_element(CssPage& page, const TagToken& tag);
// Records what the selectors see of an element just pushed at `slot`.
void track_element(CssPage& page, size_t slot, const ElementEntry* element, const TagToken* tag);
