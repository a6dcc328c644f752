// Selector matching right to left, as browsers do it: the subject's
// compound first, then up the open elements and back along the siblings
// kept before them.  A descendant combinator
// tries the ancestors in turn, but a compound that fails for want of any
// ancestor fails the whole selector, so that a long selector on a deep
// page costs time in proportion to the depth, not its powers.
#include "css/css_match.h"

#include <algorithm>

#include "css/css_text.h"

namespace {

enum class Outcome : uint8_t { matches, fails_here, fails_everywhere };

bool
has_word(std::string_view words, std::string_view word, bool ignore_case)
{
    size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && is_css_space(words[i]))
            ++i;
        size_t start = i;
        while (i < words.size() && !is_css_space(words[i]))
            ++i;
        std::string_view each = words.substr(start, i - start);
        if (!each.empty() && each.size() == word.size()) {
            bool same = true;
            for (size_t k = 0; k < word.size() && same; ++k)
                same = ignore_case ? css_lower(each[k]) == css_lower(word[k]) : each[k] == word[k];
            if (same)
                return true;
        }
    }
    return false;
}

bool
same_text(std::string_view a, std::string_view b, bool ignore_case)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ignore_case ? css_lower(a[i]) != css_lower(b[i]) : a[i] != b[i])
            return false;
    }
    return true;
}

bool
attribute_matches(const SelectorTest& test, std::string_view value, const StyledElement& element)
{
    std::string_view present;
    switch (test.attribute) {
    case TestedAttribute::class_names:
        if (element.class_names.data() == nullptr)
            return false;
        present = element.class_names;
        break;
    case TestedAttribute::id:
        if (element.id.data() == nullptr)
            return false;
        present = element.id;
        break;
    case TestedAttribute::hidden:
        if (!element.hidden)
            return false;
        break;
    }
    bool fold = test.ignore_case;
    switch (test.op) {
    case AttributeOp::exists:
        return true;
    case AttributeOp::equals:
        return same_text(present, value, fold);
    case AttributeOp::word:
        return !value.empty() && has_word(present, value, fold);
    case AttributeOp::prefix:
        return !value.empty() && present.size() >= value.size() &&
               same_text(present.substr(0, value.size()), value, fold);
    case AttributeOp::suffix:
        return !value.empty() && present.size() >= value.size() &&
               same_text(present.substr(present.size() - value.size()), value, fold);
    case AttributeOp::contains:
        if (value.empty() || present.size() < value.size())
            return false;
        for (size_t i = 0; i + value.size() <= present.size(); ++i) {
            if (same_text(present.substr(i, value.size()), value, fold))
                return true;
        }
        return false;
    case AttributeOp::dash:
        return same_text(present, value, fold) || (present.size() > value.size() && present[value.size()] == '-' &&
                                                   same_text(present.substr(0, value.size()), value, fold));
    }
    return false;
}

// The elements a selector is matched against: the open elements, and the
// siblings kept before each.
struct Matching {
    const StyleSheet& sheet;
    const StyledElement* chain;
    const SiblingViews& siblings;
};

// An element a compound is tested on: the open element at `depth` of the
// chain, or a sibling before one; `number` is which child it is in the
// record of siblings.
struct Candidate {
    const StyledElement* element;
    size_t depth;
    uint32_t number;
};

Candidate
open_candidate(const Matching& m, size_t depth)
{
    const StyledElement& element = m.chain[depth];
    return {&element, depth, element.sibling_at};
}

// Whether a position from 1 is one of An+B for some n >= 0.
bool
nth_matches(uint32_t terms, uint32_t position)
{
    if (position == 0)
        return false;
    int64_t a = nth_a(terms);
    int64_t offset = int64_t{position} - nth_b(terms);
    if (a == 0)
        return offset == 0;
    return offset % a == 0 && offset / a >= 0;
}

Outcome match_from(const Matching& m, uint32_t at, const Candidate& candidate);

// Whether any selector of a nested list, one after another in the tests,
// matches the candidate.
bool
list_matches(const Matching& m, const SelectorTest& list, const Candidate& candidate)
{
    uint32_t at = list.first;
    for (uint32_t n = 0; n < list.count; ++n) {
        if (match_from(m, at, candidate) == Outcome::matches)
            return true;
        while (m.sheet.tests[at].kind != TestKind::end)
            ++at;
        ++at;
    }
    return false;
}

// The tests of one compound from `at` against one element; `at` is left
// at the compound's combinator.
bool
compound_matches(const Matching& m, uint32_t& at, const Candidate& candidate)
{
    const StyleSheet& sheet = m.sheet;
    const StyledElement& element = *candidate.element;
    bool all = true;
    for (;; ++at) {
        const SelectorTest& test = sheet.tests[at];
        if (test.kind >= TestKind::descendant)
            return all;
        if (!all)
            continue;
        switch (test.kind) {
        case TestKind::type:
            all = element.element != nullptr && static_cast<size_t>(element.element - kElementTable) == test.first;
            break;
        case TestKind::unknown_type:
        case TestKind::never:
        case TestKind::root:
            all = false;
            break;
        case TestKind::universal:
            break;
        case TestKind::class_name:
            all = has_word(element.class_names, sheet.text_of(test), false);
            break;
        case TestKind::id:
            all = element.id == sheet.text_of(test);
            break;
        case TestKind::attribute:
            all = attribute_matches(test, sheet.text_of(test), element);
            break;
        case TestKind::is:
            all = list_matches(m, test, candidate);
            break;
        case TestKind::is_not:
            all = !list_matches(m, test, candidate);
            break;
        case TestKind::nth_child:
            all = nth_matches(test.first, element.position);
            break;
        case TestKind::nth_of_type:
            all = nth_matches(test.first, element.type_position);
            break;
        case TestKind::state:
            all = (element.states & test.first) != 0;
            break;
        default:
            break;
        }
    }
}

// `+` and `~`: the siblings before the candidate, nearest first.  No
// sibling that fails tells anything of the candidate's ancestors' siblings,
// so a failure here is only this candidate's.
Outcome
match_siblings(const Matching& m, uint32_t at, const Candidate& candidate, bool adjacent)
{
    const SiblingViews& record = m.siblings;
    size_t depth = candidate.depth;
    if (candidate.number == kNotRecorded || depth >= record.levels)
        return Outcome::fails_here;
    for (uint32_t i = candidate.number; i > record.oldest_kept(depth); --i) {
        Candidate sibling{&record.child(depth, i - 1), depth, i - 1};
        if (match_from(m, at, sibling) == Outcome::matches)
            return Outcome::matches;
        if (adjacent)
            break;
    }
    return Outcome::fails_here;
}

Outcome
match_from(const Matching& m, uint32_t at, const Candidate& candidate)
{
    if (!compound_matches(m, at, candidate))
        return Outcome::fails_here;
    TestKind join = m.sheet.tests[at].kind;
    size_t depth = candidate.depth;
    switch (join) {
    case TestKind::end:
        return Outcome::matches;
    case TestKind::child:
        return depth > 0 ? match_from(m, at + 1, open_candidate(m, depth - 1)) : Outcome::fails_everywhere;
    case TestKind::adjacent:
    case TestKind::sibling:
        return match_siblings(m, at + 1, candidate, join == TestKind::adjacent);
    default:
        break;
    }
    for (size_t ancestor = depth; ancestor > 0; --ancestor) {
        Outcome outcome = match_from(m, at + 1, open_candidate(m, ancestor - 1));
        if (outcome != Outcome::fails_here)
            return outcome;
    }
    return Outcome::fails_everywhere;
}

// Whether the selector that starts at test `first` matches the last
// element of the chain.
bool
selector_matches(const Matching& m, uint32_t first, size_t size)
{
    return match_from(m, first, open_candidate(m, size - 1)) == Outcome::matches;
}

// The winner of one property so far: !important first, then specificity,
// then the later sheet and the later rule.
struct Winner {
    bool found = false;
    bool important = false;
    uint32_t specificity = 0;
    size_t sheet = 0;
    uint32_t order = 0;

    bool beaten_by(bool important_, uint32_t specificity_, size_t sheet_, uint32_t order_) const
    {
        if (!found || important_ != important)
            return !found || important_;
        if (specificity_ != specificity)
            return specificity_ > specificity;
        if (sheet_ != sheet)
            return sheet_ > sheet;
        return order_ > order;
    }
};

struct Cascade {
    Declarations result;
    Winner display;
    Winner visibility;
    Winner floated;
    Winner positioned;
};

// One property of a rule against the cascade so far.
template <class Value>
void
take_property(Winner& winner, Value& result, bool& result_important, Value value, bool important, const StyleRule& rule,
              size_t sheet)
{
    if (value == Value::unset || !winner.beaten_by(important, rule.specificity, sheet, rule.order))
        return;
    winner = {true, important, rule.specificity, sheet, rule.order};
    result = value;
    result_important = important;
}

void
take_rule(Cascade& c, const StyleRule& rule, size_t sheet)
{
    const Declarations& d = rule.declarations;
    if (d.display != BoxValue::unset && c.display.beaten_by(d.display_important, rule.specificity, sheet, rule.order)) {
        c.display = {true, d.display_important, rule.specificity, sheet, rule.order};
        c.result.display = d.display;
        c.result.display_important = d.display_important;
    }
    if (d.visibility != VisibilityValue::unset &&
        c.visibility.beaten_by(d.visibility_important, rule.specificity, sheet, rule.order)) {
        c.visibility = {true, d.visibility_important, rule.specificity, sheet, rule.order};
        c.result.visibility = d.visibility;
        c.result.visibility_important = d.visibility_important;
    }
    if (d.floated != FlowValue::unset || d.positioned != FlowValue::unset) [[unlikely]] {
        take_property(c.floated, c.result.floated, c.result.floated_important, d.floated, d.floated_important, rule,
                      sheet);
        take_property(c.positioned, c.result.positioned, c.result.positioned_important, d.positioned,
                      d.positioned_important, rule, sheet);
    }
}

void
try_rules(Cascade& c, const StyleSheet& sheet, size_t index, const std::vector<uint32_t>& rules,
          const StyledElement* chain, size_t size, const SiblingViews& siblings)
{
    Matching m{sheet, chain, siblings};
    for (uint32_t each : rules) {
        const StyleRule& rule = sheet.rules[each];
        if (selector_matches(m, rule.selector, size))
            take_rule(c, rule, index);
    }
}

void
try_key(Cascade& c, const PageSheets& page, uint32_t key, const StyledElement* chain, size_t size,
        const SiblingViews& siblings, const AncestorBits& around)
{
    const KeyRange* range = find_range(page, key);
    if (range == nullptr)
        return;
    for (uint32_t n = range->first; n < range->first + range->count; ++n) {
        const PageIndexEntry& entry = page.index[n];
        if (!may_have_ancestors(entry, around))
            continue;
        const StyleSheet& sheet = *page.sheets[entry.sheet];
        const StyleRule& rule = sheet.rules[entry.rule];
        if (selector_matches(Matching{sheet, chain, siblings}, rule.selector, size))
            take_rule(c, rule, entry.sheet);
    }
}

}  // namespace

Declarations
cascade_style(const PageSheets& page, const StyledElement* chain, size_t size, const SiblingViews& siblings,
              const AncestorBits& around, const ElementKeys& keys, const Declarations& style_attribute)
{
    Cascade c;
    for (size_t i = 0; i < keys.count; ++i)
        try_key(c, page, keys.keys[i], chain, size, siblings, around);
    if (page.any_other) {
        for (size_t n = 0; n < page.sheets.size(); ++n)
            try_rules(c, *page.sheets[n], n, page.sheets[n]->other, chain, size, siblings);
    }
    // A style attribute's declaration comes after every rule, and its
    // !important after every !important one.
    const Declarations& s = style_attribute;
    if (s.display != BoxValue::unset && (s.display_important || !c.result.display_important))
        c.result.display = s.display;
    if (s.visibility != VisibilityValue::unset && (s.visibility_important || !c.result.visibility_important))
        c.result.visibility = s.visibility;
    if (s.floated != FlowValue::unset && (s.floated_important || !c.result.floated_important))
        c.result.floated = s.floated;
    if (s.positioned != FlowValue::unset && (s.positioned_important || !c.result.positioned_important))
        c.result.positioned = s.positioned;
    return c.result;
}
