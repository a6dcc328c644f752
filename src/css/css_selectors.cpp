// Selector lists compiled into a sheet's tests.  Read: type, universal,
// .class, #id, attribute tests on class, id and hidden, the four
// combinators, :is(), :where(), :not(), the structural pseudo-classes
// decided by what comes before an element (:first-child, :nth-child(),
// :first-of-type, :nth-of-type()), :checked, :disabled and :default by
// the attributes, and the pseudo-classes of a user's acts (:hover, :focus
// ...), false on a page no one has touched.  Left out, so that a selector
// with one of them matches nothing: what needs the elements after one
// (:last-child, :only-child, :empty, :has() ...), `of S` in :nth-child(),
// other attributes, pseudo-elements and namespaces.  A list that is not
// valid drops its rule.
#include "css/css_selectors.h"

#include <algorithm>

#include "css/css_nth.h"
#include "css/css_selector_text.h"
#include "css/css_text.h"
#include "html/html_elements.h"
#include "html/tag_token.h"

namespace {

// :is() inside :not() inside ... at most this deep; deeper is left out.
constexpr int kMaxNesting = 8;
// Compounds in one selector, at most.
constexpr size_t kMaxCompounds = 32;

using Outcome = SelectorOutcome;
using Compiled = CompiledSelector;

// Relies on the order of the enum's values: ok, left_out, invalid.
Outcome
worse(Outcome a, Outcome b)
{
    return a > b ? a : b;
}

// The pseudo-classes decided by the element and what comes before it.
struct KnownPseudo {
    std::string_view name;
    TestKind kind;
    // Copied into the test's own first: packed An+B terms for the nth kinds, attribute bits for
    // state. :first-child is 0n+1.
    uint32_t first;
};

const KnownPseudo kKnownPseudos[] = {
    {"first-child", TestKind::nth_child, nth_terms(0, 1)},
    {"first-of-type", TestKind::nth_of_type, nth_terms(0, 1)},
    {"checked", TestKind::state, kCheckedAttribute | kSelectedAttribute},
    {"default", TestKind::state, kCheckedAttribute | kSelectedAttribute},
    {"disabled", TestKind::state, kDisabledAttribute},
};

// These compile to a test that never matches, with the outcome ok, not left_out. So :not(:hover)
// can still be compiled, where :not(:empty) is left out as a whole.
constexpr std::string_view kUntouchedStates[] = {
    "hover",         "active",     "focus",         "focus-within",
    "focus-visible", "target",     "target-within", "visited",
    "popover-open",  "modal",      "fullscreen",    "picture-in-picture",
    "user-invalid",  "user-valid", "autofill",      "-webkit-autofill",
    "playing",       "paused",     "current",       "past",
    "future",
};

// The methods share one position and move it as they read. Texts and nested lists go into the
// sheet at once, before the whole list is known to be valid, so compile_selector_list() has to
// take them back on failure. A left_out outcome lets reading go on, as a later error must still
// drop the list; invalid stops it.
struct SelectorParser : SelectorText {
    StyleSheet& sheet;

    // Hands back an offset, not a pointer, as the string may move when it grows.
    uint32_t keep_text(const std::string& text)
    {
        auto offset = static_cast<uint32_t>(sheet.text.size());
        sheet.text += text;
        return offset;
    }

    SelectorTest text_test(TestKind kind, const std::string& text)
    {
        SelectorTest test;
        test.kind = kind;
        test.first = keep_text(text);
        test.count = static_cast<uint16_t>(text.size());
        return test;
    }

    Outcome read_attribute(std::vector<SelectorTest>& compound)
    {
        skip_space();
        if (!starts_name())
            return Outcome::invalid;
        std::string name = read_lower_name();
        skip_space();
        SelectorTest test;
        test.kind = TestKind::attribute;
        // An attribute that cannot be tested is still read up to its bracket, so that a malformed
        // one is told from one merely left out.
        Outcome outcome = Outcome::ok;
        if (name == "class")
            test.attribute = TestedAttribute::class_names;
        else if (name == "id")
            test.attribute = TestedAttribute::id;
        else if (name == "hidden")
            test.attribute = TestedAttribute::hidden;
        else
            outcome = Outcome::left_out;
        if (peek() == '|' && peek(1) != '=')
            return Outcome::left_out;
        std::string value;
        if (peek() != ']') {
            static constexpr struct {
                char ch;
                AttributeOp op;
            } kOps[] = {{'~', AttributeOp::word},
                        {'^', AttributeOp::prefix},
                        {'$', AttributeOp::suffix},
                        {'*', AttributeOp::contains},
                        {'|', AttributeOp::dash}};
            test.op = AttributeOp::equals;
            // At most one row matches: once it has, the position is on the '=', which no row
            // starts with. For [class~=a] the first row sets word, and the check below then finds
            // the '='.
            for (const auto& row : kOps) {
                if (peek() == row.ch && peek(1) == '=') {
                    test.op = row.op;
                    ++at;
                }
            }
            if (peek() != '=')
                return Outcome::invalid;
            ++at;
            skip_space();
            if (!read_value(value))
                return Outcome::invalid;
            skip_space();
            // The case flag after the value, as in [id="a" i]. At the end of the input peek()
            // gives a null character, which fails here and at the bracket check below.
            if (css_lower(peek()) == 'i' || css_lower(peek()) == 's') {
                test.ignore_case = css_lower(peek()) == 'i';
                ++at;
                skip_space();
            }
        }
        if (peek() != ']')
            return Outcome::invalid;
        ++at;
        test.first = keep_text(value);
        test.count = static_cast<uint16_t>(value.size());
        compound.push_back(test);
        return outcome;
    }

    // The recursion closes here: read_list() calls read_complex(), which goes through
    // read_compound() and read_pseudo() to read_nested() and back to read_list(), one level
    // deeper.
    Outcome read_list(int nesting, std::vector<Compiled>& list);

    // :is(), :where(), :not(): the list goes into the sheet's tests first.
    Outcome read_nested(const std::string& name, int nesting, std::vector<SelectorTest>& compound,
                        uint32_t& specificity)
    {
        // The top list is level 0, so eight nested levels are read and a ninth is passed over. Its
        // brackets must still close, or the selector is invalid.
        if (nesting >= kMaxNesting)
            return skip_arguments() ? Outcome::left_out : Outcome::invalid;
        std::vector<Compiled> list;
        Outcome outcome = read_list(nesting + 1, list);
        if (peek() != ')')
            return Outcome::invalid;
        ++at;
        if (outcome == Outcome::invalid)
            return outcome;
        bool negated = name == "not";
        SelectorTest test;
        test.kind = negated ? TestKind::is_not : TestKind::is;
        std::vector<SelectorTest> tests;
        uint32_t most = 0;
        // A left-out selector inside :is() or :where() is only an alternative that matches
        // nothing, so it is dropped: :is(.a, :empty) keeps .a with a count of 1. The count can
        // come out as 0.
        for (const Compiled& each : list) {
            // What :not() cannot know it cannot negate.
            if (each.outcome == Outcome::left_out) {
                if (negated)
                    return Outcome::left_out;
                continue;
            }
            // Each selector's tests close with an end test, so the selectors can stand one after
            // another in a single run and still be told apart.
            tests.insert(tests.end(), each.tests.begin(), each.tests.end());
            ++test.count;
            most = std::max(most, each.specificity);
        }
        // One append keeps the run within one block; more tests than a block holds give kNoRoom.
        // Lists nested deeper were appended while read_list() ran, so the offsets in these tests
        // already stand.
        size_t first = sheet.tests.append(tests);
        if (first == TestArena::kNoRoom)
            return Outcome::left_out;
        test.first = static_cast<uint32_t>(first);
        // :where() adds nothing; the others add the highest specificity among the selectors kept.
        // :is(.a, #b) adds 1 << 20, whichever of the two matches.
        if (name != "where")
            specificity += most;
        compound.push_back(test);
        return Outcome::ok;
    }

    Outcome read_pseudo(int nesting, std::vector<SelectorTest>& compound, uint32_t& specificity)
    {
        if (peek() == ':') {
            // A pseudo-element: its box is not the element's.
            ++at;
            if (!starts_name())
                return Outcome::invalid;
            // The name and any arguments are passed over so that what follows can still be
            // checked.
            read_name();
            if (peek() == '(') {
                ++at;
                if (!skip_arguments())
                    return Outcome::invalid;
            }
            return Outcome::left_out;
        }
        if (!starts_name())
            return Outcome::invalid;
        std::string name = read_lower_name();
        if (peek() == '(') {
            ++at;
            if (name == "is" || name == "where" || name == "not" || name == "matches" || name == "-webkit-any")
                return read_nested(name, nesting, compound, specificity);
            // skip_arguments() ends after the closing bracket, hence the 1 taken off below. In
            // :nth-child(2n+1) start is 11 and the position ends at 16, so the length is 16 - 1 -
            // 11 = 4, the text 2n+1.
            size_t start = at;
            if (!skip_arguments())
                return Outcome::invalid;
            if (name != "nth-child" && name != "nth-of-type")
                return Outcome::left_out;
            int32_t a = 0;
            int32_t b = 0;
            Outcome outcome = read_nth(in.substr(start, at - 1 - start), a, b);
            if (outcome != Outcome::ok)
                return outcome;
            SelectorTest test{name == "nth-child" ? TestKind::nth_child : TestKind::nth_of_type};
            // 2n+1 packs as 2 << 16 | 1 = 0x20001.
            test.first = nth_terms(a, b);
            compound.push_back(test);
            specificity += 1 << 10;
            return Outcome::ok;
        }
        specificity += 1 << 10;
        if (name == "root") {
            compound.push_back(SelectorTest{TestKind::root});
            return Outcome::ok;
        }
        for (const KnownPseudo& known : kKnownPseudos) {
            if (name == known.name) {
                SelectorTest test{known.kind};
                test.first = known.first;
                compound.push_back(test);
                return Outcome::ok;
            }
        }
        for (std::string_view state : kUntouchedStates) {
            if (name == state) {
                compound.push_back(SelectorTest{TestKind::never});
                return Outcome::ok;
            }
        }
        // Old spellings of pseudo-elements.
        if (name == "before" || name == "after" || name == "first-line" || name == "first-letter")
            return Outcome::left_out;
        // An unknown name leaves out its own selector and does not make the list invalid: in
        // a:foo, p the second selector is still kept.
        return Outcome::left_out;
    }

    // One compound, or none when a combinator or the end stands here.
    Outcome read_compound(int nesting, std::vector<SelectorTest>& compound, uint32_t& specificity)
    {
        Outcome outcome = Outcome::ok;
        if (peek() == '*') {
            ++at;
            // Adds no specificity, but the test is needed: read_complex() takes a compound without
            // tests for an error.
            compound.push_back(SelectorTest{TestKind::universal});
            if (peek() == '|')
                return Outcome::left_out;
        } else if (starts_name()) {
            std::string name = read_name();
            if (peek() == '|')
                return Outcome::left_out;
            for (char& ch : name)
                ch = css_lower(ch);
            // Becomes the same test as :root, so that read_complex() can drop either from the
            // left, yet it counts as a type in the specificity.
            if (name == "html") {
                compound.push_back(SelectorTest{TestKind::root});
                return read_compound_tail(nesting, compound, specificity, Outcome::ok, 1);
            }
            const ElementEntry* element = find_element(name);
            SelectorTest test;
            // A name outside the table is valid CSS, so it gets a test that matches no element and
            // the list stands.
            test.kind = element != nullptr ? TestKind::type : TestKind::unknown_type;
            test.first = element != nullptr ? static_cast<uint32_t>(element_row_of(element)) : 0;
            compound.push_back(test);
            specificity += 1;
        }
        return read_compound_tail(nesting, compound, specificity, outcome, 0);
    }

    // The tests after a compound's type.
    Outcome read_compound_tail(int nesting, std::vector<SelectorTest>& compound, uint32_t& specificity, Outcome outcome,
                               uint32_t type_specificity)
    {
        specificity += type_specificity;
        // Goes on after left_out to check the rest. Any character that starts no test ends the
        // compound and is left for read_complex() to judge.
        while (!done() && outcome != Outcome::invalid) {
            char ch = peek();
            if (ch == '.' || ch == '#') {
                ++at;
                // An id may start with a digit, as in #1a; a class may not.
                if (!starts_name() && !(ch == '#' && is_css_name_char(static_cast<unsigned char>(peek()))))
                    return Outcome::invalid;
                compound.push_back(text_test(ch == '.' ? TestKind::class_name : TestKind::id, read_name()));
                // Ids, classes and types count in separate bit fields, ten bits apart: a#b.c.d
                // gives (1 << 20) + (2 << 10) + 1 = 1050625.
                specificity += ch == '.' ? 1 << 10 : 1 << 20;
            } else if (ch == '[') {
                ++at;
                outcome = worse(outcome, read_attribute(compound));
                specificity += 1 << 10;
            } else if (ch == ':') {
                ++at;
                outcome = worse(outcome, read_pseudo(nesting, compound, specificity));
            } else if (ch == '&') {
                ++at;
                outcome = worse(outcome, Outcome::left_out);
            } else {
                break;
            }
        }
        return outcome;
    }

    // Holds only for a pointer into kElementTable, as the row is its distance from the table's
    // start.
    static size_t element_row_of(const ElementEntry* element) { return static_cast<size_t>(element - kElementTable); }

    // One complex selector, up to a ',' or the list's end.
    Outcome read_complex(int nesting, Compiled& out)
    {
        std::vector<std::vector<SelectorTest>> compounds;
        std::vector<TestKind> joins;  // joins[i] stands between compounds i and i+1
        Outcome outcome = Outcome::ok;
        skip_space();
        for (;;) {
            std::vector<SelectorTest> compound;
            outcome = worse(outcome, read_compound(nesting, compound, out.specificity));
            if (outcome == Outcome::invalid)
                return outcome;
            // Catches a combinator with nothing on one side, as in > p or p >, and an empty place
            // in a list, as in a,,p or :not().
            if (compound.empty())
                return Outcome::invalid;
            compounds.push_back(std::move(compound));
            // White space is a combinator only when another compound follows it directly. Before a
            // comma, a bracket or the end it means nothing, so the end is checked first.
            bool spaced = skip_space();
            char ch = peek();
            if (done() || ch == ',' || ch == ')')
                break;
            TestKind join = TestKind::descendant;
            if (ch == '>' || ch == '+' || ch == '~') {
                ++at;
                skip_space();
                join = ch == '>' ? TestKind::child : ch == '+' ? TestKind::adjacent : TestKind::sibling;
            } else if (!spaced) {
                // Two compounds with nothing between them, as in [id]p.
                return Outcome::invalid;
            }
            joins.push_back(join);
            // A join was just read, so one more compound is due: the 33rd leaves the selector out,
            // but reading goes on to find its end.
            if (compounds.size() >= kMaxCompounds)
                outcome = worse(outcome, Outcome::left_out);
        }
        // The page's root is no element the stream keeps: a compound of it
        // alone on the left is dropped, as every element stands in it.
        // So is a `body` alone before a descendant combinator: the page's
        // body may have no tag of its own, but everything shown is in it.
        static const size_t kBodyRow = static_cast<size_t>(find_element("body") - kElementTable);
        // The comparison with child relies on descendant and child standing before adjacent and
        // sibling in TestKind. The loop takes html body p down to p, while html alone, html.a p
        // and body > p stay whole. The specificity was summed before and still counts what is
        // dropped.
        while (compounds.size() > 1 && compounds[0].size() == 1 &&
               ((compounds[0][0].kind == TestKind::root && joins[0] <= TestKind::child) ||
                (compounds[0][0].kind == TestKind::type && compounds[0][0].first == kBodyRow &&
                 joins[0] == TestKind::descendant))) {
            compounds.erase(compounds.begin());
            // Both lists lose their first entry together, so that joins[i] still stands between
            // compounds i and i + 1.
            joins.erase(joins.begin());
        }
        // Written from the subject leftwards, each compound followed by what joins it to the one
        // on its left: div > p.a becomes p, .a, child, div, end.
        for (size_t i = compounds.size(); i-- > 0;) {
            out.tests.insert(out.tests.end(), compounds[i].begin(), compounds[i].end());
            out.tests.push_back(SelectorTest{i > 0 ? joins[i - 1] : TestKind::end});
        }
        return outcome;
    }
};

// Stops before a closing bracket or at the end without passing it; the caller decides which of the
// two is right. On failure the selectors read so far stay in the list, for the caller to discard.
Outcome
SelectorParser::read_list(int nesting, std::vector<Compiled>& list)
{
    for (;;) {
        Compiled compiled;
        compiled.outcome = read_complex(nesting, compiled);
        if (compiled.outcome == Outcome::invalid)
            return Outcome::invalid;
        list.push_back(std::move(compiled));
        if (peek() != ',')
            return Outcome::ok;
        ++at;
    }
}

}  // namespace

bool
compile_selector_list(StyleSheet& sheet, std::string_view selectors, std::vector<CompiledSelector>& list)
{
    // The parser only views the caller's text; names and values the tests need are copied into the
    // sheet.
    SelectorParser parser{{trim_css_space(selectors)}, sheet};
    // Marks how far the sheet was filled, so that a failure can cut off the texts and nested lists
    // added since.
    size_t tests_before = sheet.tests.size();
    size_t text_before = sheet.text.size();
    // A stray closing bracket, as in a), ends read_list() without an error; the check for done()
    // is what rejects it.
    if (parser.in.empty() || parser.read_list(0, list) == Outcome::invalid || !parser.done()) {
        sheet.tests.truncate(tests_before);
        sheet.text.resize(text_before);
        // Empties the list altogether, along with anything it held before the call.
        list.clear();
        return false;
    }
    // Only nested lists are in the sheet's tests by now. The tests of the selectors themselves are
    // in the list, for the caller to place, and it must look at each outcome, as left-out
    // selectors are in the list too.
    return true;
}
