// The declarations the clean mode reads of a rule: `display` and
// `visibility`, with !important.  Anything else is passed over, and a
// value that is not one of theirs drops the declaration alone.
#include <cstring>

#include "css/css_sheet.h"
#include "css/css_text.h"

namespace {

struct BoxWord {
    std::string_view word;
    BoxValue value;
};

// The values of `display`, one keyword each; the two-keyword forms are
// read by their first (outer) keyword.
constexpr BoxWord kBoxWords[] = {
    {"none", BoxValue::none},
    {"contents", BoxValue::contents},
    {"inline", BoxValue::inline_box},
    {"inline-block", BoxValue::inline_block},
    {"inline-flex", BoxValue::inline_block},
    {"inline-grid", BoxValue::inline_block},
    {"inline-table", BoxValue::inline_block},
    {"ruby", BoxValue::inline_box},
    {"run-in", BoxValue::inline_box},
    {"block", BoxValue::block},
    {"flow-root", BoxValue::block},
    {"list-item", BoxValue::block},
    {"table", BoxValue::table},
    {"table-row", BoxValue::table_row},
    {"table-row-group", BoxValue::table_row_group},
    {"table-header-group", BoxValue::table_row_group},
    {"table-footer-group", BoxValue::table_row_group},
    {"table-caption", BoxValue::block},
    {"table-cell", BoxValue::table_cell},
    {"table-column", BoxValue::block},
    {"table-column-group", BoxValue::block},
    {"flex", BoxValue::container},
    {"grid", BoxValue::container},
};

BoxValue
box_value(std::string_view value)
{
    std::string_view first = value.substr(0, value.find(' '));
    std::string_view rest = first.size() < value.size() ? trim_css_space(value.substr(first.size())) : "";
    for (const BoxWord& row : kBoxWords) {
        if (!equals_ascii_lower(first, row.word))
            continue;
        // "block flex", "inline flex": the outer keyword, then the inner.
        if (rest.empty())
            return row.value;
        bool inner_container = equals_ascii_lower(rest, "flex") || equals_ascii_lower(rest, "grid");
        if (row.value == BoxValue::block)
            return inner_container ? BoxValue::container : BoxValue::block;
        if (row.value == BoxValue::inline_box)
            return inner_container ? BoxValue::inline_block : BoxValue::inline_box;
        return BoxValue::unset;
    }
    if (equals_ascii_lower(first, "flow") && rest.empty())
        return BoxValue::block;
    return BoxValue::unset;
}

VisibilityValue
visibility_value(std::string_view value)
{
    if (equals_ascii_lower(value, "visible"))
        return VisibilityValue::visible;
    if (equals_ascii_lower(value, "hidden") || equals_ascii_lower(value, "collapse"))
        return VisibilityValue::hidden;
    return VisibilityValue::unset;
}

// Takes "!important" off the end of a value; returns whether it was there.
bool
take_important(std::string_view& value)
{
    size_t bang = value.rfind('!');
    if (bang == std::string_view::npos)
        return false;
    if (!equals_ascii_lower(trim_css_space(value.substr(bang + 1)), "important"))
        return false;
    value = trim_css_space(value.substr(0, bang));
    return true;
}

FlowValue
float_value(std::string_view value)
{
    if (equals_ascii_lower(value, "none"))
        return FlowValue::in_flow;
    for (std::string_view side : {"left", "right", "inline-start", "inline-end"}) {
        if (equals_ascii_lower(value, side))
            return FlowValue::out_of_flow;
    }
    return FlowValue::unset;
}

FlowValue
position_value(std::string_view value)
{
    if (equals_ascii_lower(value, "absolute") || equals_ascii_lower(value, "fixed"))
        return FlowValue::out_of_flow;
    for (std::string_view kept : {"static", "relative", "sticky"}) {
        if (equals_ascii_lower(value, kept))
            return FlowValue::in_flow;
    }
    return FlowValue::unset;
}

// A later declaration wins within its block, but one without !important
// never replaces one with it.
template <class Value>
void
take_value(Value& into, bool& into_important, Value value, bool important)
{
    if (value == Value::unset || (into_important && !important))
        return;
    into = value;
    into_important = important;
}

}  // namespace

void
read_declaration(Declarations& into, std::string_view declaration)
{
    size_t colon = declaration.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string_view name = trim_css_space(declaration.substr(0, colon));
    std::string_view value = trim_css_space(declaration.substr(colon + 1));
    bool important = take_important(value);
    char collapsed[64];
    if (equals_ascii_lower(name, "display"))
        take_value(into.display, into.display_important, box_value(collapse_css_space(value, collapsed)), important);
    else if (equals_ascii_lower(name, "visibility"))
        take_value(into.visibility, into.visibility_important, visibility_value(value), important);
    else if (equals_ascii_lower(name, "float"))
        take_value(into.floated, into.floated_important, float_value(value), important);
    else if (equals_ascii_lower(name, "position"))
        take_value(into.positioned, into.positioned_important, position_value(value), important);
}

void
read_declarations(Declarations& into, std::string_view block)
{
    // A ';' inside a string or brackets does not end a declaration; a
    // nested block ends the block's declarations read this way.
    size_t start = 0;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < block.size(); ++i) {
        char ch = block[i];
        if (quote != 0) {
            if (ch == '\\')
                ++i;
            else if (ch == quote || ch == '\n')
                quote = 0;
            continue;
        }
        if (ch == '"' || ch == '\'')
            quote = ch;
        else if (ch == '(' || ch == '[')
            ++depth;
        else if ((ch == ')' || ch == ']') && depth > 0)
            --depth;
        else if (ch == '\\')
            ++i;
        else if (ch == ';' && depth == 0) {
            read_declaration(into, block.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < block.size())
        read_declaration(into, block.substr(start));
}
