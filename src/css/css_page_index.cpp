// The page's index: the sheets' indexes merged, their keys by hash, and
// the keys of each element, its class values' cached for the page.
#include "css/css_page_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "css/css_text.h"

namespace {

// Whether a rule of the key's may match, as far as the keys of the
// elements around tell.
bool
may_match_key(const PageSheets& page, uint32_t key, const AncestorBits& around)
{
    const KeyRange* range = find_range(page, key);
    if (range == nullptr)
        return false;
    for (uint32_t n = range->first; n < range->first + range->count; ++n) {
        if (may_have_ancestors(page.index[n], around))
            return true;
    }
    return false;
}

// The slots of the index's keys, made again whenever the index grows.
void
make_ranges(PageSheets& page)
{
    size_t keys = 0;
    for (size_t i = 0; i < page.index.size(); ++i)
        keys += i == 0 || page.index[i].key != page.index[i - 1].key ? 1 : 0;
    size_t slots = 16;
    while (slots < keys * 2)
        slots *= 2;
    page.ranges.assign(slots, KeyRange{});
    for (size_t i = 0; i < page.index.size();) {
        uint32_t key = page.index[i].key;
        size_t first = i;
        while (i < page.index.size() && page.index[i].key == key)
            ++i;
        size_t slot = key & (slots - 1);
        while (page.ranges[slot].count != 0)
            slot = (slot + 1) & (slots - 1);
        page.ranges[slot] = {key, static_cast<uint32_t>(first), static_cast<uint32_t>(i - first)};
    }
}

// The index keys of the element table's types, made once.
const std::array<uint32_t, kElementCount> kTypeKeys = [] {
    std::array<uint32_t, kElementCount> made{};
    for (size_t row = 0; row < kElementCount; ++row)
        made[row] = index_key(IndexKind::type, kElementTable[row].name);
    return made;
}();

void
add_distinct(ElementKeys& keys, uint32_t key)
{
    for (size_t i = 0; i < keys.count; ++i) {
        if (keys.keys[i] == key)
            return;
    }
    if (keys.count < kMaxElementKeys)
        keys.keys[keys.count++] = key;
}

// Every key of the element, each once, as far as kMaxElementKeys: for an
// element of more classes than that, where which ones count depends on
// the repeated ones.
void
distinct_keys(const StyledElement& element, ElementKeys& keys)
{
    keys.count = 0;
    if (element.element != nullptr)
        add_distinct(keys, kTypeKeys[static_cast<size_t>(element.element - kElementTable)]);
    if (!element.id.empty())
        add_distinct(keys, index_key(IndexKind::id, element.id));
    const char* p = element.class_names.data();
    const char* end = p + element.class_names.size();
    while (p < end) {
        std::string_view word = next_css_word(p, end);
        if (!word.empty())
            add_distinct(keys, index_key(IndexKind::class_name, word));
    }
}

// The keys of the words of a class value, in order, while there are at
// most `room` of them counted with repeats; false past that.
bool
class_keys(std::string_view class_names, size_t room, ElementKeys& keys)
{
    const char* p = class_names.data();
    const char* end = p + class_names.size();
    while (p < end) {
        std::string_view word = next_css_word(p, end);
        if (word.empty())
            continue;
        if (keys.count == room)
            return false;
        keys.keys[keys.count++] = index_key(IndexKind::class_name, word);
    }
    return true;
}

// The cache's entry for a class value, filled if it was not there; nullptr
// for a value too long or of too many keys to keep.
const ClassListKeys*
cached_class_keys(const PageSheets& page, ClassListCache& cache, std::string_view class_names, size_t room)
{
    size_t size = class_names.size();
    if (size > sizeof ClassListKeys::text)
        return nullptr;
    const char* text = class_names.data();
    uint64_t front = 0;
    uint64_t back = 0;
    if (size >= 8) {
        std::memcpy(&front, text, 8);
        std::memcpy(&back, text + size - 8, 8);
    } else {
        front = load_short(text, size);
        back = front;
    }
    uint64_t mixed = (front * 0x9E3779B97F4A7C15ULL) ^ (back + size) * 0xFF51AFD7ED558CCDULL;
    ClassListKeys& entry = cache.entries[mixed >> 56];
    static_assert(ClassListCache::kEntries == 256);
    if (entry.size == size && entry.front == front && entry.back == back &&
        (size <= 16 || std::memcmp(entry.text + 8, text + 8, size - 16) == 0))
        return &entry;
    ElementKeys all;
    if (!class_keys(class_names, room, all))
        return nullptr;
    ClassListKeys probe;
    probe.front = front;
    probe.back = back;
    probe.size = static_cast<uint8_t>(size);
    std::memcpy(probe.text, text, size);
    for (size_t i = 0; i < all.count; ++i) {
        uint32_t key = all.keys[i];
        probe.bits.add(key);
        if (!page.filter.may_hold(key))
            continue;
        if (probe.count == std::size(probe.keys))
            return nullptr;
        probe.keys[probe.count++] = key;
    }
    entry = probe;
    return &entry;
}

void
add_key(const PageSheets& page, uint32_t key, const AncestorBits& around, ElementKeys& keys, AncestorBits& ancestry)
{
    ancestry.add(key);
    if (may_match_key(page, key, around))
        add_distinct(keys, key);
}

}  // namespace

const KeyRange*
find_range(const PageSheets& page, uint32_t key)
{
    if (!page.filter.may_hold(key) || page.ranges.empty())
        return nullptr;
    size_t mask = page.ranges.size() - 1;
    for (size_t slot = key & mask;; slot = (slot + 1) & mask) {
        const KeyRange& range = page.ranges[slot];
        if (range.count == 0)
            return nullptr;
        if (range.key == key)
            return &range;
    }
}

void
element_keys(const PageSheets& page, ClassListCache& cache, const StyledElement& element, const AncestorBits& around,
             ElementKeys& keys, AncestorBits& ancestry)
{
    keys.count = 0;
    size_t room = kMaxElementKeys;
    if (element.element != nullptr) {
        add_key(page, kTypeKeys[static_cast<size_t>(element.element - kElementTable)], around, keys, ancestry);
        --room;
    }
    if (!element.id.empty()) {
        add_key(page, index_key(IndexKind::id, element.id), around, keys, ancestry);
        --room;
    }
    if (element.class_names.empty())
        return;
    // Counted with repeats, the keys fit: they are the element's keys, each
    // once, as they would be one by one.
    if (const ClassListKeys* cached = cached_class_keys(page, cache, element.class_names, room)) {
        for (size_t i = 0; i < std::size(ancestry.bits); ++i)
            ancestry.bits[i] |= cached->bits.bits[i];
        for (size_t i = 0; i < cached->count; ++i) {
            if (may_match_key(page, cached->keys[i], around))
                add_distinct(keys, cached->keys[i]);
        }
        return;
    }
    ElementKeys all;
    distinct_keys(element, all);
    keys.count = 0;
    for (size_t i = 0; i < all.count; ++i)
        add_key(page, all.keys[i], around, keys, ancestry);
}

namespace {

// Indexes the rules of the page's sheet `number` from `first_rule` on.
void
index_sheet_rules(PageSheets& page, uint32_t number, uint32_t first_rule)
{
    const StyleSheet& sheet = *page.sheets[number];
    page.any_other = page.any_other || !sheet.other.empty();
    // The sheet's index is in the order of its rules, and so is each key's
    // part of the page's, after the rules of earlier sheets.
    auto from = std::partition_point(sheet.index.begin(), sheet.index.end(),
                                     [&](const IndexEntry& each) { return each.rule < first_rule; });
    auto old_size = static_cast<ptrdiff_t>(page.index.size());
    for (auto each = from; each != sheet.index.end(); ++each) {
        const StyleRule& rule = sheet.rules[each->rule];
        page.filter.add(each->key);
        page.index.push_back({each->key, number, each->rule, {rule.ancestor_keys[0], rule.ancestor_keys[1]}});
    }
    auto by_key = [](const PageIndexEntry& a, const PageIndexEntry& b) { return a.key < b.key; };
    std::stable_sort(page.index.begin() + old_size, page.index.end(), by_key);
    std::inplace_merge(page.index.begin(), page.index.begin() + old_size, page.index.end(), by_key);
    make_ranges(page);
}

}  // namespace

void
add_sheet(PageSheets& page, const StyleSheet& sheet)
{
    page.sheets.push_back(&sheet);
    index_sheet_rules(page, static_cast<uint32_t>(page.sheets.size() - 1), 0);
}

void
add_last_sheet_rules(PageSheets& page, uint32_t first_rule)
{
    index_sheet_rules(page, static_cast<uint32_t>(page.sheets.size() - 1), first_rule);
}
