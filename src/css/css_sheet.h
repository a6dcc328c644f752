// A style sheet as the clean mode keeps it: only the rules that set
// `display` or `visibility`, their selectors compiled into tests that run
// right to left, indexed by the rightmost compound's id, class or type, as
// browsers index them.  A sheet is built once and then only read, so that
// the pages of a run that share a sheet share one copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a declaration of `display` makes of an element's box.
enum class BoxValue : uint8_t {
    unset,
    none,          // no box: the element and its content are not shown
    inline_box,    // inline, ruby, run-in: in the line
    inline_block,  // inline-block, inline-flex and the like: a box in the line
    contents,      // no box of its own: its content stands where it does
    block,         // block, list-item, table-row, flow-root and the like
    container,     // flex and grid: a block whose children are blocks
    // The parts of a table, laid out as the table elements are.
    table,
    table_row_group,  // table-row-group, table-header-group, table-footer-group
    table_row,
    table_cell,
};

enum class VisibilityValue : uint8_t { unset, visible, hidden };

// What `float` or `position` makes of a box: a float and an absolutely
// placed box are blocks, whatever their display.
enum class FlowValue : uint8_t { unset, in_flow, out_of_flow };

// The two properties a rule may set, each with its !important.
struct Declarations {
    BoxValue display = BoxValue::unset;
    VisibilityValue visibility = VisibilityValue::unset;
    bool display_important = false;
    bool visibility_important = false;

    FlowValue floated = FlowValue::unset;
    FlowValue positioned = FlowValue::unset;
    bool floated_important = false;
    bool positioned_important = false;

    bool any() const
    {
        return display != BoxValue::unset || visibility != VisibilityValue::unset || floated != FlowValue::unset ||
               positioned != FlowValue::unset;
    }
    bool out_of_flow() const { return floated == FlowValue::out_of_flow || positioned == FlowValue::out_of_flow; }
};

// The attributes a selector may test: the ones the tag reader keeps.
enum class TestedAttribute : uint8_t { class_names, id, hidden };

enum class TestKind : uint8_t {
    type,          // `a`: the element's row of the element table
    unknown_type,  // a name the element table does not have: never matched
    universal,
    class_name,  // `.a`: `text` is the name
    id,          // `#a`
    attribute,   // `[a]`, `[a=v]` ...: `op`, `attribute`, `text`
    never,       // :hover, :focus and the like: a page no one has touched
    root,        // html, :root: what the stream does not keep; matches nothing
                 // but as the leftmost compound, which is dropped
    is,          // :is(), :where(): `first` and `count` name the list
    is_not,      // :not()
    // :nth-child(An+B), :first-child: `first` holds A and B (nth_terms);
    // :nth-of-type(), :first-of-type the same among the siblings of its
    // type.
    nth_child,
    nth_of_type,
    state,  // :checked, :disabled, :default: `first` holds TagAttribute bits
    // The end of a compound, and what joins it to the next one leftwards.
    descendant,
    child,
    adjacent,  // `+`: the sibling right before
    sibling,   // `~`: any sibling before
    end,       // the leftmost compound ends the selector
};

// A and B of An+B in the `first` of an nth test, each bounded to 16 bits.
inline uint32_t
nth_terms(int32_t a, int32_t b)
{
    auto bounded = [](int32_t n) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(n, -32767, 32767))); };
    return uint32_t{bounded(a)} << 16 | bounded(b);
}
inline int32_t
nth_a(uint32_t terms)
{
    return static_cast<int16_t>(static_cast<uint16_t>(terms >> 16));
}
inline int32_t
nth_b(uint32_t terms)
{
    return static_cast<int16_t>(static_cast<uint16_t>(terms & 0xFFFF));
}

enum class AttributeOp : uint8_t { exists, equals, word, prefix, suffix, contains, dash };

struct SelectorTest {
    TestKind kind = TestKind::end;
    AttributeOp op = AttributeOp::exists;
    TestedAttribute attribute = TestedAttribute::class_names;
    bool ignore_case = false;
    uint32_t first = 0;  // element row; text offset; first test of a list
    uint16_t count = 0;  // text size; selectors in a list
};

// The tests of a sheet, in blocks of a fixed size rather than one array,
// so that a sheet of many rules never holds two copies of them while it
// grows.  A run of tests appended together stays in one block.  The last
// block grows as it fills, and is trimmed to what it holds once the sheet
// is read: a page may hold many sheets of a rule or two.
class TestArena {
public:
    static constexpr size_t kBlock = 2048;
    static constexpr size_t kNoRoom = static_cast<size_t>(-1);

    const SelectorTest& operator[](size_t at) const { return blocks_[at / kBlock][at % kBlock]; }
    size_t size() const { return size_; }
    // Where the run starts; kNoRoom for one longer than a block.
    size_t append(const std::vector<SelectorTest>& run)
    {
        if (run.size() > kBlock)
            return kNoRoom;
        if (size_ % kBlock + run.size() > kBlock)
            size_ = (size_ / kBlock + 1) * kBlock;
        size_t start = size_;
        if (!run.empty())
            make_room(start + run.size());
        for (const SelectorTest& test : run) {
            blocks_[size_ / kBlock][size_ % kBlock] = test;
            ++size_;
        }
        return start;
    }
    void truncate(size_t size)
    {
        size_t blocks = (size + kBlock - 1) / kBlock;
        if (blocks < blocks_.size())
            last_room_ = blocks == 0 ? 0 : kBlock;
        blocks_.resize(blocks);
        size_ = size;
    }
    void trim()
    {
        if (!blocks_.empty())
            resize_last(size_ - (blocks_.size() - 1) * kBlock);
        blocks_.shrink_to_fit();
    }

private:
    // Blocks up to the one test `end` - 1 falls in, each before it whole.
    void make_room(size_t end)
    {
        size_t last = (end - 1) / kBlock;
        if (blocks_.size() > last) {
            size_t need = end - last * kBlock;
            if (need > last_room_)
                resize_last(std::min(kBlock, std::max(need, last_room_ * 2)));
            return;
        }
        // Every block but the last has room for kBlock tests.
        if (!blocks_.empty())
            resize_last(kBlock);
        while (blocks_.size() < last)
            blocks_.push_back(std::make_unique<SelectorTest[]>(kBlock));
        last_room_ = std::max<size_t>(end - last * kBlock, 16);
        blocks_.push_back(std::make_unique<SelectorTest[]>(last_room_));
    }
    void resize_last(size_t room)
    {
        if (room == last_room_)
            return;
        auto block = std::make_unique<SelectorTest[]>(room);
        std::copy_n(blocks_.back().get(), std::min(room, last_room_), block.get());
        blocks_.back() = std::move(block);
        last_room_ = room;
    }

    std::vector<std::unique_ptr<SelectorTest[]>> blocks_;
    size_t size_ = 0;
    size_t last_room_ = 0;  // the tests the last block has room for
};

// The keys of the elements around an element, folded into 256 bits: a
// rule whose ancestors' keys are not all among them cannot match, which is
// told without walking up the open elements (browsers keep the same
// filter of ancestors).
struct AncestorBits {
    uint64_t bits[4] = {};

    void add(uint32_t key) { bits[(key >> 6) & 3] |= uint64_t{1} << (key & 63); }
    bool has(uint32_t key) const { return (bits[(key >> 6) & 3] >> (key & 63) & 1) != 0; }
};

struct StyleRule {
    uint32_t selector = 0;     // its first test, the subject's
    uint32_t specificity = 0;  // ids << 20 | classes << 10 | types
    uint32_t order = 0;        // within its sheet
    Declarations declarations;
    // Keys that elements around the subject must have, 0 for none: of the
    // compounds after its first combinator, at most two.
    uint32_t ancestor_keys[2] = {};
};

// The most rules (selectors of a list each count) a sheet keeps, and the
// most a page takes from all of its sheets: past either, the page's sheets
// are set aside from there on.  Sheets of documentation keep a few hundred.
inline constexpr size_t kMaxSheetRules = 2000;
inline constexpr size_t kMaxPageRules = 2000;

// A rule in the index: the hash of its subject's id, class or type, and
// the rule.  A hash two names share costs a selector test, never a match.
struct IndexEntry {
    uint32_t key = 0;
    uint32_t rule = 0;
    auto operator<=>(const IndexEntry&) const = default;
};

enum class IndexKind : uint32_t { id = 1, class_name = 2, type = 3 };

// One bit per key of the page's index, folded: an element whose keys find
// no bit set has no rule to test.
struct KeyFilter {
    uint64_t bits[32] = {};

    void add(uint32_t key) { bits[(key >> 6) & 31] |= uint64_t{1} << (key & 63); }
    bool may_hold(uint32_t key) const { return (bits[(key >> 6) & 31] >> (key & 63) & 1) != 0; }
};

// The first `size` bytes, fewer than 8, of `bytes` in a word, in three
// loads of fixed size, each of which a compiler makes one instruction.
inline uint64_t
load_short(const char* bytes, size_t size)
{
    uint32_t four = 0;
    uint16_t two = 0;
    uint8_t one = 0;
    if ((size & 4) != 0)
        std::memcpy(&four, bytes, 4);
    if ((size & 2) != 0)
        std::memcpy(&two, bytes + (size & 4), 2);
    if ((size & 1) != 0)
        std::memcpy(&one, bytes + (size & 6), 1);
    return uint64_t{four} | uint64_t{two} << 32 | uint64_t{one} << 48;
}

// Eight bytes of a name at a time: a page hashes every class it has.
inline uint32_t
index_key(IndexKind kind, std::string_view name)
{
    constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDULL;
    uint64_t hash = (static_cast<uint64_t>(kind) << 32 | name.size()) * 0x9E3779B97F4A7C15ULL;
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data() + i, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    uint64_t tail = load_short(name.data() + i, name.size() - i);
    hash = (hash ^ tail) * kMultiplier;
    hash ^= hash >> 29;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

struct StyleSheet {
    TestArena tests;
    std::string text;  // the names and values the tests compare
    std::vector<StyleRule> rules;
    // The rules by their subject compound's id, class or type, in the order
    // of the rules; and the rest.
    std::vector<IndexEntry> index;
    std::vector<uint32_t> other;
    // What the tag reader must keep for these rules.
    bool uses_class = false;
    bool uses_id = false;
    // A rule needs the element's siblings: `+`, `~` or a structural
    // pseudo-class.
    bool uses_siblings = false;
    bool over_limit = false;  // rules were left out past kMaxSheetRules
    // The sheets its @import rules read, in order: their rules come first.
    std::vector<std::shared_ptr<const StyleSheet>> imports;

    std::string_view text_of(const SelectorTest& test) const { return {text.data() + test.first, test.count}; }
};

// Adds a rule of `selectors` (a selector list as written) with its
// declarations to the sheet; returns false when the list is not a valid
// selector list, which drops the rule.
bool add_style_rule(StyleSheet& sheet, std::string_view selectors, const Declarations& declarations);

// The sheet is read: its storage trimmed.
void finish_sheet(StyleSheet& sheet);

// Reads the declarations of a block (what stands between its braces, or a
// style attribute) for `display` and `visibility`; later ones win, an
// !important one over those without.
void read_declaration(Declarations& into, std::string_view declaration);
void read_declarations(Declarations& into, std::string_view block);
