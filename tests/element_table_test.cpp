// The element table: every name finds its own row and no other name finds
// one, and the kinds its rows give agree with HTML's own lists of elements,
// for the elements the table holds, so that a row added without its kinds
// shows here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "html/open_elements.h"

namespace {

// The names of the table that have `kind`.
std::vector<std::string_view>
table_names_of(uint16_t kind)
{
    std::vector<std::string_view> names;
    for (const ElementEntry& row : kElementTable) {
        if (has_kind(&row, kind))
            names.push_back(row.name);
    }
    return names;
}

// The names of HTML's list that the table holds, in the table's order.
std::vector<std::string_view>
held_by_table(const std::vector<std::string_view>& html_list)
{
    std::vector<std::string_view> names;
    for (const ElementEntry& row : kElementTable) {
        for (std::string_view name : html_list) {
            if (row.name == name)
                names.push_back(row.name);
        }
    }
    return names;
}

// A name finds the row of that name or none.
bool
finds_its_own_row_or_none(std::string_view name)
{
    const ElementEntry* found = find_element(name);
    return found == nullptr || found->name == name;
}

TEST(ElementTable, EveryNameFindsItsRowAndNoOtherNameFindsOne)
{
    for (const ElementEntry& row : kElementTable) {
        EXPECT_EQ(find_element(row.name), &row) << row.name;
        std::string longer = std::string(row.name) + "x";
        std::string upper(row.name);
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        for (std::string_view near : {std::string_view(longer), row.name.substr(0, row.name.size() - 1),
                                      row.name.substr(1), std::string_view(upper)})
            EXPECT_TRUE(finds_its_own_row_or_none(near)) << near;
        EXPECT_EQ(find_element(upper), nullptr) << upper;
    }
    for (std::string_view name : {"", "abbr", "textarea1", "blockquotes", "figcaptionfigcaption", "h7", "tbodies"})
        EXPECT_EQ(find_element(name), nullptr) << name;
}

TEST(ElementTable, KindsAgreeWithHtmlsLists)
{
    struct Case {
        const char* what;
        uint16_t kind;
        std::vector<std::string_view> html;
    };
    const Case cases[] = {
        {"void elements (13.1.2 Elements)",
         kVoidElement,
         {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}},
        {"start tags that break out of foreign content (13.2.6.5)",
         kLeavesForeign,
         {"b",     "big",   "blockquote", "body",   "br",   "center", "code",  "dd", "div",  "dl",   "dt",
          "em",    "embed", "h1",         "h2",     "h3",   "h4",     "h5",    "h6", "head", "hr",   "i",
          "img",   "li",    "listing",    "menu",   "meta", "nobr",   "ol",    "p",  "pre",  "ruby", "s",
          "small", "span",  "strong",     "strike", "sub",  "sup",    "table", "tt", "u",    "ul",   "var"}},
        {"start tags of the \"in body\" mode that close a p element (13.2.6.4.7)",
         kClosesP,
         {"address", "article",   "aside",      "blockquote", "center",  "details", "dialog", "dir",  "div",
          "dl",      "fieldset",  "figcaption", "figure",     "footer",  "header",  "hgroup", "main", "menu",
          "nav",     "ol",        "p",          "search",     "section", "summary", "ul",     "h1",   "h2",
          "h3",      "h4",        "h5",         "h6",         "pre",     "listing", "form",   "li",   "dd",
          "dt",      "plaintext", "table",      "hr",         "xmp"}},
        {"the table scope's markers (13.2.4.3)", kTableScope, {"html", "table", "template"}},
        {"svg's text content elements", kSvgTextElement, {"text", "textPath", "tspan"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> html = c.html;
        for (std::string_view& name : html) {
            // Tag names reach the table in lower case.
            if (name == "textPath")
                name = "textpath";
        }
        EXPECT_EQ(table_names_of(c.kind), held_by_table(html)) << c.what;
    }
}

}  // namespace
