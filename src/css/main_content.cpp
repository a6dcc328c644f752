// The rules of --main.  The element rules are a sheet, each rule
// !important, so that a page's own sheet that shows its navigation
// (nav { display: flex }) does not bring it back.  The words are read
// from class names and ids at each start tag, past the cascade: a test of
// each name's first word against a short list costs far less than as many
// attribute selectors matched against every element.
#include "css/main_content.h"

#include <algorithm>

#include "css/css_reader.h"
#include "css/css_text.h"
#include "html/html_elements.h"
#include "html/named_elements.h"

namespace {

// Elements that hold no article text, whatever they are called.
constexpr std::string_view kElementRules = R"css(
nav, aside, footer, dialog, menu, noscript, iframe, button, select, label, img, body > header,
header:not(article header) { display: none !important }
)css";

// The first words of the class names and ids of boilerplate: "sidebar",
// "sidebar-left" and "comments_area" are met, but not "l-sidebar-fixed",
// "content-and-menu" or "elementor-widget", class names of layouts that
// may hold the article.
constexpr std::string_view kBoilerplateWords[] = {
    "ad",
    "ads",
    "advert",
    "advertisement",
    "breadcrumb",
    "breadcrumbs",
    "byline",
    "comment",
    "comments",
    "consent",
    "cookie",
    "disqus",
    "footer",
    "gdpr",
    "masthead",
    "menu",
    "modal",
    "nav",
    "navbar",
    "navigation",
    "newsletter",
    "popup",
    "promo",
    "related",
    "share",
    "sharing",
    "sidebar",
    "signup",
    "skip",
    "social",
    "sponsor",
    "sponsored",
    "subscribe",
    "tags",
    "sr-only",
    "screen-reader-text",
    "visually-hidden",
};

// `html` has no row of its own: like every element the table lacks, it
// comes with no entry, and none of those is hidden.
constexpr const ElementEntry* kNoRow = nullptr;

// Whether `name` is `word`, or begins with it and a '-' or '_', case aside.
bool
begins_with_word(std::string_view name, std::string_view word)
{
    if (name.size() < word.size() || !equals_ascii_lower(name.substr(0, word.size()), word))
        return false;
    return name.size() == word.size() || name[word.size()] == '-' || name[word.size()] == '_';
}

bool
is_boilerplate_name(std::string_view name)
{
    return std::any_of(std::begin(kBoilerplateWords), std::end(kBoilerplateWords),
                       [&](std::string_view word) { return begins_with_word(name, word); });
}

// Whether a name of a white-space-separated list is one of boilerplate.
bool
lists_boilerplate(std::string_view names)
{
    size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && is_css_space(names[i]))
            ++i;
        size_t start = i;
        while (i < names.size() && !is_css_space(names[i]))
            ++i;
        if (i > start && is_boilerplate_name(names.substr(start, i - start)))
            return true;
    }
    return false;
}

}  // namespace

std::string_view
main_content_rules()
{
    return kElementRules;
}

const std::shared_ptr<const StyleSheet>&
main_content_sheet()
{
    static const std::shared_ptr<const StyleSheet> sheet = [] {
        auto read = std::make_shared<StyleSheet>();
        CssReader reader;
        start_css(reader, *read, nullptr);
        read_css(reader, reinterpret_cast<const unsigned char*>(kElementRules.data()), kElementRules.size());
        finish_css(reader);
        return std::shared_ptr<const StyleSheet>(std::move(read));
    }();
    return sheet;
}

bool
names_boilerplate(const TagToken& tag)
{
    const StyleAttributes* styling = tag.styling;
    const ElementEntry* element = tag.element;
    if (styling == nullptr || element == kNoRow || element == el::kBody || element == el::kMain ||
        element == el::kArticle)
        return false;
    if ((styling->present & (1U << kIdValue)) != 0 && is_boilerplate_name(styling->values[kIdValue].view()))
        return true;
    return (styling->present & (1U << kClassValue)) != 0 && lists_boilerplate(styling->values[kClassValue].view());
}
