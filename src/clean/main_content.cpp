// The sheet of --main, written as CSS from the lists below once a run.
// Each rule is !important, so that a page's own sheet that shows its
// navigation or sidebar (nav { display: flex }) does not bring it back.
// The words are matched as whole words of a class name or id, case aside:
// "sidebar", "sidebar-left", "site-footer" and "post_comments" are met,
// but not "l-sidebar-fixed" or "elementor-widget", class names of layouts
// that hold the article.  The page's html, body, main and article never
// are, whatever their classes say: a body of class "has-sidebar" is still
// the page.
#include "main_content.h"

#include "css_reader.h"

namespace {

// Elements that hold no article text, whatever they are called.
constexpr std::string_view kElementRules = R"css(
nav, aside, footer, dialog, menu, noscript, iframe, button, select, label, body > header,
header:not(article header) { display: none !important }
)css";

// Words met as the first or the last word of a class name or id.
constexpr std::string_view kWordsAnywhere[] = {
    "sidebar",   "footer",     "comment",    "comments",    "share",         "sharing", "social",
    "related",   "cookie",     "consent",    "newsletter",  "breadcrumb",    "breadcrumbs",
    "advert",    "advertisement", "sponsor", "sponsored",   "promo",         "popup",   "modal",
    "byline",     "tags",        "subscribe",
};
// Words met as the first word only: "menu-main", not "content-and-menu".
constexpr std::string_view kWordsFirst[] = {
    "menu", "nav", "navbar", "navigation", "masthead", "signup", "disqus", "gdpr", "ad", "ads", "skip",
    "sr-only", "screen-reader-text", "visually-hidden",
};

void
add_test(std::string& css, std::string_view attribute, std::string_view op, std::string_view before,
         std::string_view word, std::string_view after)
{
    css += css.back() == '(' ? "[" : ", [";
    css += attribute;
    css += op;
    css += '"';
    css += before;
    css += word;
    css += after;
    css += "\" i]";
}

// A rule for the class names and ids whose first word, or their last word
// too, is `word`: a rule a word, each short enough for the sheet reader's
// bound on a selector list.
void
add_word_rule(std::string& css, std::string_view word, bool anywhere)
{
    css += ":not(html, body, main, article):is(";
    for (std::string_view attribute : {"class", "id"}) {
        add_test(css, attribute, "~=", "", word, "");
        for (std::string_view joint : {"-", "_"}) {
            add_test(css, attribute, "^=", "", word, joint);
            add_test(css, attribute, "*=", " ", word, joint);
            if (!anywhere)
                continue;
            add_test(css, attribute, "$=", joint, word, "");
            add_test(css, attribute, "*=", joint, word, " ");
        }
    }
    css += ") { display: none !important }\n";
}

std::string
sheet_text()
{
    std::string css(kElementRules);
    for (std::string_view word : kWordsAnywhere)
        add_word_rule(css, word, false);
    for (std::string_view word : kWordsFirst)
        add_word_rule(css, word, false);
    return css;
}

}  // namespace

const std::string&
main_content_rules()
{
    static const std::string text = sheet_text();
    return text;
}

const std::shared_ptr<const StyleSheet>&
main_content_sheet()
{
    static const std::shared_ptr<const StyleSheet> sheet = [] {
        auto read = std::make_shared<StyleSheet>();
        CssReader reader;
        start_css(reader, *read, nullptr);
        const std::string& text = main_content_rules();
        read_css(reader, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        finish_css(reader);
        return std::shared_ptr<const StyleSheet>(std::move(read));
    }();
    return sheet;
}
