// The sheet of --main.  Each rule is !important, so that a page's own
// sheet that shows its navigation or sidebar (nav { display: flex })
// does not bring it back.  The words are matched inside class and id
// values, case aside, so that "site-footer" and "SidebarRight" are met;
// the page's html, body, main and article never are, whatever their
// classes say: a body of class "has-sidebar" is still the page.
#include "main_content.h"

#include "css_reader.h"

namespace {

constexpr std::string_view kRules = R"css(
nav, aside, footer, form, dialog, menu, noscript, iframe, button, select, label,
body > header, header:not(article header),
:not(html, body, main, article):is(
  [class*=sidebar i], [id*=sidebar i], [class*=side-bar i],
  [class*=footer i], [id*=footer i], [class*=masthead i],
  [class~=nav i], [id~=nav i], [class*=navbar i], [class*=navigation i], [id*=navigation i],
  [class*=menu i], [id*=menu i], [class*=breadcrumb i],
  [class*=share i], [class*=sharing i], [class*=social i],
  [class*=related i], [id*=related i], [class*=recommend i],
  [class*=comment i], [id*=comment i], [id*=disqus i],
  [class*=cookie i], [id*=cookie i], [class*=consent i], [class*=gdpr i],
  [class*=advert i], [id*=advert i], [class^=ad- i], [class*=" ad-" i], [class~=ad i], [class~=ads i],
  [id^=ad- i], [class*=sponsor i], [class*=promo i],
  [class*=newsletter i], [class*=subscribe i], [class*=signup i],
  [class*=popup i], [class*=modal i], [class*=overlay i],
  [class*=widget i], [class*=pagination i], [class*=pager i],
  [class*=tags i], [class*=byline i], [class*=author i],
  [class*=skip-link i], [class*=screen-reader i], [class*=sr-only i], [class*=visually-hidden i]
) { display: none !important }
)css";

}  // namespace

std::string_view
main_content_rules()
{
    return kRules;
}

const std::shared_ptr<const StyleSheet>&
main_content_sheet()
{
    static const std::shared_ptr<const StyleSheet> sheet = [] {
        auto read = std::make_shared<StyleSheet>();
        CssReader reader;
        start_css(reader, *read, nullptr);
        read_css(reader, reinterpret_cast<const unsigned char*>(kRules.data()), kRules.size());
        finish_css(reader);
        return std::shared_ptr<const StyleSheet>(std::move(read));
    }();
    return sheet;
}
