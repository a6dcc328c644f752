// The rules --main brings to hide the parts of a page around its main
// content: the site's navigation, headers and footers, sidebars, share,
// comment and related-article blocks, cookie notes, advertisements.  A
// sheet of element rules, read by the style sheets' own engine before and
// above the page's sheets, and words of class names and ids, read at each
// start tag.  Neither ever hides html, body, main or article: a body of
// class "has-sidebar" is still the page.
#pragma once

#include <memory>
#include <string_view>

#include "css/css_sheet.h"
#include "html/tag_token.h"

// The element rules as written, in CSS.
std::string_view main_content_rules();
// The element rules read into a sheet, once a run.
const std::shared_ptr<const StyleSheet>& main_content_sheet();
// Whether the start tag's id, or one of its class names, begins with a
// word of boilerplate ("sidebar", "menu-top", "comments_area").
bool names_boilerplate(const TagToken& tag);
