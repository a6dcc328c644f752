// A sheet's kept rules: each selector of a list that can match becomes a
// rule, indexed by its subject's id, class or type, with the keys its
// ancestors must have; past kMaxSheetRules the sheet is set aside.
#include <algorithm>

#include "css/css_selectors.h"
#include "css/css_sheet.h"
#include "css/css_text.h"
#include "html/html_elements.h"

namespace {

// The compound a rule is indexed by: its subject's id, else a class, else
// its type.
void
index_rule(StyleSheet& sheet, uint32_t rule)
{
    const SelectorTest* id = nullptr;
    const SelectorTest* class_name = nullptr;
    const SelectorTest* type = nullptr;
    for (size_t i = sheet.rules[rule].selector; sheet.tests[i].kind < TestKind::descendant; ++i) {
        const SelectorTest& test = sheet.tests[i];
        if (test.kind == TestKind::id && id == nullptr)
            id = &test;
        else if (test.kind == TestKind::class_name && class_name == nullptr)
            class_name = &test;
        else if (test.kind == TestKind::type)
            type = &test;
    }
    if (id != nullptr)
        sheet.index.push_back({index_key(IndexKind::id, sheet.text_of(*id)), rule});
    else if (class_name != nullptr)
        sheet.index.push_back({index_key(IndexKind::class_name, sheet.text_of(*class_name)), rule});
    else if (type != nullptr)
        sheet.index.push_back({index_key(IndexKind::type, kElementTable[type->first].name), rule});
    else
        sheet.other.push_back(rule);
}

// The key of a compound's id, else its class, else its type; 0 for none.
uint32_t
compound_key(const StyleSheet& sheet, size_t& at)
{
    uint32_t id = 0;
    uint32_t class_name = 0;
    uint32_t type = 0;
    for (; sheet.tests[at].kind < TestKind::descendant; ++at) {
        const SelectorTest& test = sheet.tests[at];
        if (test.kind == TestKind::id && id == 0)
            id = index_key(IndexKind::id, sheet.text_of(test));
        else if (test.kind == TestKind::class_name && class_name == 0)
            class_name = index_key(IndexKind::class_name, sheet.text_of(test));
        else if (test.kind == TestKind::type)
            type = index_key(IndexKind::type, kElementTable[test.first].name);
    }
    return id != 0 ? id : class_name != 0 ? class_name : type;
}

// The keys of compounds that stand for ancestors of the subject: those
// joined to the compound on their right as its ancestor.  A sibling
// before an element is none of its ancestors, but an ancestor of that
// sibling is one.
void
take_ancestor_keys(const StyleSheet& sheet, StyleRule& rule)
{
    size_t at = rule.selector;
    compound_key(sheet, at);
    size_t taken = 0;
    while (sheet.tests[at].kind != TestKind::end && taken < 2) {
        TestKind join = sheet.tests[at].kind;
        ++at;
        uint32_t key = compound_key(sheet, at);
        if (key != 0 && (join == TestKind::descendant || join == TestKind::child))
            rule.ancestor_keys[taken++] = key;
    }
}

bool needs_siblings(const StyleSheet& sheet, size_t first, size_t selectors);

bool
test_needs_siblings(const StyleSheet& sheet, const SelectorTest& test)
{
    switch (test.kind) {
    case TestKind::nth_child:
    case TestKind::nth_of_type:
    case TestKind::adjacent:
    case TestKind::sibling:
        return true;
    case TestKind::is:
    case TestKind::is_not:
        return needs_siblings(sheet, test.first, test.count);
    default:
        return false;
    }
}

// Whether a nested list of `selectors`, from test `first`, needs an
// element's siblings.
bool
needs_siblings(const StyleSheet& sheet, size_t first, size_t selectors)
{
    size_t at = first;
    for (size_t n = 0; n < selectors; ++at) {
        const SelectorTest& test = sheet.tests[at];
        if (test_needs_siblings(sheet, test))
            return true;
        if (test.kind == TestKind::end)
            ++n;
    }
    return false;
}

// Whether a selector can match at all: its subject is of a known element.
bool
subject_can_match(const std::vector<SelectorTest>& tests)
{
    for (const SelectorTest& test : tests) {
        if (test.kind >= TestKind::descendant)
            return true;
        if (test.kind == TestKind::unknown_type)
            return false;
    }
    return true;
}

void
note_uses(StyleSheet& sheet, const std::vector<SelectorTest>& tests)
{
    for (const SelectorTest& test : tests) {
        if (test.kind == TestKind::class_name ||
            (test.kind == TestKind::attribute && test.attribute == TestedAttribute::class_names))
            sheet.uses_class = true;
        if (test.kind == TestKind::id || (test.kind == TestKind::attribute && test.attribute == TestedAttribute::id))
            sheet.uses_id = true;
        // A nested list's tests may name them too: they are in the sheet
        // already, so look there once.
        if (test.kind == TestKind::is || test.kind == TestKind::is_not) {
            sheet.uses_class = true;
            sheet.uses_id = true;
        }
        sheet.uses_siblings = sheet.uses_siblings || test_needs_siblings(sheet, test);
    }
}

}  // namespace

bool
add_style_rule(StyleSheet& sheet, std::string_view selectors, const Declarations& declarations)
{
    std::vector<CompiledSelector> list;
    if (!compile_selector_list(sheet, selectors, list))
        return false;
    for (const CompiledSelector& each : list) {
        if (each.outcome != SelectorOutcome::ok || !subject_can_match(each.tests))
            continue;
        if (sheet.over_limit)
            return true;
        if (sheet.rules.size() >= kMaxSheetRules) {
            // Set aside whole: what it kept is given back at once.
            sheet.over_limit = true;
            sheet.tests.truncate(0);
            sheet.text = {};
            sheet.rules = {};
            sheet.index = {};
            sheet.other = {};
            return true;
        }
        size_t first = sheet.tests.append(each.tests);
        if (first == TestArena::kNoRoom)
            continue;
        StyleRule rule;
        rule.selector = static_cast<uint32_t>(first);
        rule.specificity = each.specificity;
        rule.order = static_cast<uint32_t>(sheet.rules.size());
        rule.declarations = declarations;
        take_ancestor_keys(sheet, rule);
        note_uses(sheet, each.tests);
        sheet.rules.push_back(rule);
        index_rule(sheet, static_cast<uint32_t>(sheet.rules.size() - 1));
    }
    return true;
}

void
finish_sheet(StyleSheet& sheet)
{
    sheet.tests.trim();
    sheet.index.shrink_to_fit();
    sheet.other.shrink_to_fit();
    sheet.text.shrink_to_fit();
    sheet.rules.shrink_to_fit();
}
