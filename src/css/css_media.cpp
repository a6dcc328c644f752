// Media queries: a list holds when one of its queries does; a query is a
// media type and features joined by `and`, each feature read as the
// screen above answers it.  A query it cannot read does not hold, as CSS
// reads one that is not valid as `not all`.
#include "css/css_media.h"

#include <cstdlib>
#include <string>

#include "css/css_text.h"

namespace {

constexpr double kScreenWidth = 1280;
constexpr double kScreenHeight = 720;
constexpr double kFontSize = 16;

struct FeatureAnswer {
    std::string_view name;
    std::string_view value;  // the value that holds; empty: any value but none and 0
};

// The discrete features, with what holds on this screen.
constexpr FeatureAnswer kDiscrete[] = {
    {"prefers-color-scheme", "light"},
    {"prefers-reduced-motion", "no-preference"},
    {"prefers-contrast", "no-preference"},
    {"orientation", "landscape"},
    {"hover", "hover"},
    {"any-hover", "hover"},
    {"pointer", "fine"},
    {"any-pointer", "fine"},
    {"color", ""},
    {"scripting", "none"},
    {"update", "fast"},
    {"display-mode", "browser"},
    {"forced-colors", "none"},
    {"inverted-colors", "none"},
    {"prefers-reduced-transparency", "no-preference"},
};

// A length in pixels; false when it is not one.
bool
read_length(std::string_view text, double& pixels)
{
    std::string copy(trim_css_space(text));
    char* end = nullptr;
    double number = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str())
        return false;
    std::string_view unit(end);
    unit = trim_css_space(unit);
    if (unit.empty() || equals_ascii_lower(unit, "px"))
        pixels = number;
    else if (equals_ascii_lower(unit, "em") || equals_ascii_lower(unit, "rem"))
        pixels = number * kFontSize;
    else if (equals_ascii_lower(unit, "pt"))
        pixels = number * 96 / 72;
    else if (equals_ascii_lower(unit, "in"))
        pixels = number * 96;
    else if (equals_ascii_lower(unit, "cm"))
        pixels = number * 96 / 2.54;
    else
        return false;
    return true;
}

// "min-width: 40em", "max-height: 600px", "width": by the screen's size.
bool
size_feature(std::string_view name, std::string_view value, bool has_value, bool& holds)
{
    int bound = 0;
    if (starts_ascii_lower(name, "min-")) {
        bound = 1;
        name.remove_prefix(4);
    } else if (starts_ascii_lower(name, "max-")) {
        bound = -1;
        name.remove_prefix(4);
    }
    double size = 0;
    if (equals_ascii_lower(name, "width") || equals_ascii_lower(name, "device-width"))
        size = kScreenWidth;
    else if (equals_ascii_lower(name, "height") || equals_ascii_lower(name, "device-height"))
        size = kScreenHeight;
    else
        return false;
    if (!has_value) {
        holds = bound == 0;
        return bound == 0;
    }
    double length = 0;
    if (!read_length(value, length))
        return false;
    holds = bound > 0 ? size >= length : bound < 0 ? size <= length : size == length;
    return true;
}

// "width >= 600px", "400px < width <= 900px".
bool
range_feature(std::string_view text, bool& holds)
{
    double size = 0;
    size_t name_at = text.find("width");
    if (name_at != std::string_view::npos)
        size = kScreenWidth;
    else if ((name_at = text.find("height")) != std::string_view::npos)
        size = kScreenHeight;
    else
        return false;
    size_t name_end = text.find_first_of("<>=", name_at);
    std::string_view before = trim_css_space(text.substr(0, name_at));
    std::string_view after = name_end == std::string_view::npos ? "" : trim_css_space(text.substr(name_end));
    holds = true;
    auto compare = [&](std::string_view op, double left, double right) {
        if (op == "<=")
            return left <= right;
        if (op == ">=")
            return left >= right;
        if (op == "<")
            return left < right;
        if (op == ">")
            return left > right;
        return left == right;
    };
    auto split_op = [](std::string_view side, bool op_first, std::string_view& op, std::string_view& length) {
        size_t ops = op_first ? side.find_first_not_of("<>=") : side.find_last_not_of("<>= \t\n") + 1;
        if (ops == std::string_view::npos || ops == 0 || ops > side.size())
            return false;
        op = op_first ? side.substr(0, ops) : trim_css_space(side.substr(ops));
        length = op_first ? side.substr(ops) : side.substr(0, ops);
        return !op.empty();
    };
    std::string_view op;
    std::string_view length_text;
    double length = 0;
    bool any = false;
    if (!before.empty()) {
        if (!split_op(before, false, op, length_text) || !read_length(length_text, length))
            return false;
        holds = holds && compare(op, length, size);
        any = true;
    }
    if (!after.empty()) {
        if (!split_op(after, true, op, length_text) || !read_length(length_text, length))
            return false;
        holds = holds && compare(op, size, length);
        any = true;
    }
    return any;
}

// One "(feature)" or "(feature: value)"; false when it cannot be read.
bool
feature_holds(std::string_view feature, bool& holds)
{
    size_t colon = feature.find(':');
    std::string_view name = trim_css_space(feature.substr(0, colon));
    std::string_view value = colon == std::string_view::npos ? "" : trim_css_space(feature.substr(colon + 1));
    if (colon == std::string_view::npos && name.find_first_of("<>=") != std::string_view::npos)
        return range_feature(name, holds);
    if (size_feature(name, value, colon != std::string_view::npos, holds))
        return true;
    for (const FeatureAnswer& answer : kDiscrete) {
        if (!equals_ascii_lower(name, answer.name))
            continue;
        if (colon == std::string_view::npos)
            holds = answer.value != "none" && answer.value != "no-preference";
        else
            holds = answer.value.empty() ? !equals_ascii_lower(value, "0") : equals_ascii_lower(value, answer.value);
        return true;
    }
    return false;
}

// Brackets inside brackets are read this deep; deeper, a query does not
// hold.
constexpr int kMaxBrackets = 8;

bool query_holds(std::string_view query, int depth);

// A media type: whether it holds; false when it is no media type.
bool
media_type(std::string_view word, bool& holds)
{
    static constexpr std::string_view kOthers[] = {"print",    "speech",  "tty",      "tv",   "projection",
                                                   "handheld", "braille", "embossed", "aural"};
    holds = equals_ascii_lower(word, "all") || equals_ascii_lower(word, "screen");
    if (holds)
        return true;
    for (std::string_view other : kOthers) {
        if (equals_ascii_lower(word, other))
            return true;
    }
    return false;
}

// The bracketed part at the front of `query` ("(min-width: 40em)", "(not
// (color))"): whether it holds; `query` is left after it.  False when it
// cannot be read.
bool
bracket_holds(std::string_view& query, bool& holds, int depth)
{
    int open = 0;
    size_t close = 0;
    for (; close < query.size(); ++close) {
        if (query[close] == '(')
            ++open;
        else if (query[close] == ')' && --open == 0)
            break;
    }
    if (close == query.size() || depth >= kMaxBrackets)
        return false;
    std::string_view inside = trim_css_space(query.substr(1, close - 1));
    query = trim_css_space(query.substr(close + 1));
    if (starts_ascii_lower(inside, "not ") || (!inside.empty() && inside.front() == '(')) {
        holds = query_holds(inside, depth + 1);
        return true;
    }
    return feature_holds(inside, holds);
}

// One query of a list, read word by word: [not|only] type [and (f)]...,
// or (f) [and (f)]...; `or` between features too.
bool
query_holds(std::string_view query, int depth)
{
    query = trim_css_space(query);
    bool negated = false;
    if (starts_ascii_lower(query, "not") && query.size() > 3 && (is_css_space(query[3]) || query[3] == '(')) {
        negated = true;
        query = trim_css_space(query.substr(3));
    } else if (starts_ascii_lower(query, "only ")) {
        query = trim_css_space(query.substr(5));
    }
    bool holds = true;
    bool joined_by_or = false;
    bool first = true;
    while (!query.empty()) {
        bool part = false;
        if (query.front() == '(') {
            if (!bracket_holds(query, part, depth))
                return false;
        } else {
            size_t word_end = 0;
            while (word_end < query.size() && !is_css_space(query[word_end]) && query[word_end] != '(')
                ++word_end;
            std::string_view word = query.substr(0, word_end);
            query = trim_css_space(query.substr(word_end));
            if (!first && (equals_ascii_lower(word, "and") || equals_ascii_lower(word, "or"))) {
                joined_by_or = equals_ascii_lower(word, "or");
                continue;
            }
            if (!first || !media_type(word, part))
                return false;
        }
        if (first)
            holds = part;
        else
            holds = joined_by_or ? holds || part : holds && part;
        first = false;
        joined_by_or = false;
    }
    return negated != holds;
}

}  // namespace

bool
media_matches(std::string_view list)
{
    list = trim_css_space(list);
    if (list.empty())
        return true;
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] == '(')
            ++depth;
        else if (i < list.size() && list[i] == ')')
            --depth;
        else if (i == list.size() || (list[i] == ',' && depth <= 0)) {
            if (query_holds(list.substr(start, i - start), 0))
                return true;
            start = i + 1;
        }
    }
    return false;
}
