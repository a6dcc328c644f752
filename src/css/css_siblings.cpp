/*
 * Keeps a bounded history of the children seen under each open element, from which a new element's
 * place among its siblings is worked out. place_among_siblings first drops or restarts levels
 * through prepare_level, then fills in the element's positions; record_sibling afterwards stores
 * the element, relying on the level and slots made ready by that call. Levels, counts and slots
 * share one depth index, and `live` says how many levels are valid.
 */
#include "css/css_siblings.h"

#include <algorithm>

namespace {

// The views of the record see its copies where they now are.
void
repoint_siblings(SiblingRecord& record)
{
    for (size_t i = 0; i < record.views.size(); ++i) {
        StyledElement& view = record.views[i];
        const TrackedElement& copy = record.copies[i];
        // A null view stays null, so an absent value is not turned into an empty one.
        if (view.id.data() != nullptr)
            view.id = std::string_view(copy.id, copy.id_size);
        if (view.class_names.data() != nullptr)
            view.class_names = std::string_view(copy.class_names, copy.class_size);
    }
}

void
truncate_levels(SiblingRecord& record, size_t levels)
{
    record.live = std::min(record.live, levels);
}

uint32_t
parent_serial(const TrackedElement* tracked, size_t at)
{
    return at == 0 ? 0 : tracked[at - 1].serial;
}

// The level of the element's siblings at depth `at` made ready for it:
// those of closed elements deeper gone.
SiblingLevel&
prepare_level(SiblingRecord& record, size_t at, const TrackedElement* tracked, const StyledElement* chain)
{
    // The same depth under another parent is another set of children, so the level restarts from
    // zero.
    if (record.live > at && record.levels[at].parent != parent_serial(tracked, at))
        truncate_levels(record, at);
    truncate_levels(record, at + 1);
    if (record.levels.size() <= at) {
        record.levels.resize(at + 1);
        record.children.resize(at + 1);
    }
    // Reused levels still hold old counts, so each is reset as it becomes live again.
    for (; record.live <= at; ++record.live) {
        size_t level = record.live;
        SiblingLevel& made = record.levels[level];
        made.parent = parent_serial(tracked, level);
        // A parent recorded as a sibling was met after the rules began:
        // its children are all recorded from the first.
        made.complete = level > 0 && chain[level - 1].sibling_at != kNotRecorded;
        std::memset(made.of_type, 0, sizeof made.of_type);
        record.children[level] = 0;
    }
    size_t slots = record.levels.size() * kKeptSiblings;
    if (record.views.size() < slots) {
        const TrackedElement* before = record.copies.data();
        record.copies.resize(slots);
        record.views.resize(slots);
        // Moving the copies leaves the views' strings pointing into freed memory until they are
        // repointed.
        if (record.copies.data() != before)
            repoint_siblings(record);
    }
    return record.levels[at];
}

}  // namespace

void
clear_siblings(SiblingRecord& record)
{
    // Only the count drops; the storage stays for reuse.
    truncate_levels(record, 0);
}

// The pointers last only until place_among_siblings next grows the vectors.
SiblingViews
sibling_views(const SiblingRecord& record)
{
    return {record.views.data(), record.children.data(), record.live};
}

void
place_among_siblings(SiblingRecord& record, size_t at, const TrackedElement* tracked, const StyledElement* chain,
                     StyledElement& view)
{
    // This must come before the count is read, since it may reset or move it.
    const SiblingLevel& level = prepare_level(record, at, tracked, chain);
    uint32_t children = record.children[at];
    view.sibling_at = children;
    // Zero means unknown; after two recorded children of a complete level, the position is 3.
    view.position = level.complete ? children + 1 : 0;
    view.type_position = 0;
    if (view.element == nullptr || !level.complete)
        return;
    uint16_t before = level.of_type[view.element - kElementTable];
    // A full counter no longer tells how many came before: 65534 gives 65535, but 65535 gives 0.
    view.type_position = before < kMaxOfType ? before + 1U : 0;
}

// The element takes the slot of the oldest kept sibling of its level.
void
record_sibling(SiblingRecord& record, size_t at, const StyledElement& view)
{
    SiblingLevel& level = record.levels[at];
    uint32_t& children = record.children[at];
    if (view.element != nullptr) {
        uint16_t& of_type = level.of_type[view.element - kElementTable];
        of_type = of_type < kMaxOfType ? static_cast<uint16_t>(of_type + 1) : kMaxOfType;
    }
    // Each level is a ring: child number kKeptSiblings, counted from 0, overwrites the level's
    // first slot.
    size_t slot = at * kKeptSiblings + children % kKeptSiblings;
    ++children;
    TrackedElement& copy = record.copies[slot];
    copy.element = view.element;
    copy_bounded(copy.id, copy.id_size, view.id);
    copy_bounded(copy.class_names, copy.class_size, view.class_names);
    StyledElement& kept = record.views[slot];
    kept.element = view.element;
    kept.hidden = view.hidden;
    kept.states = view.states;
    kept.position = view.position;
    kept.type_position = view.type_position;
    kept.sibling_at = view.sibling_at;
    // The kept view must point at the record's own copy, which may be cut to the field's size.
    kept.id = view.id.data() != nullptr ? std::string_view(copy.id, copy.id_size) : std::string_view();
    kept.class_names = view.class_names.data() != nullptr ? std::string_view(copy.class_names, copy.class_size)
                                                          : std::string_view();
}
