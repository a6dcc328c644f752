// The rules --main brings: a sheet that hides the parts of a page around
// its main content (the site's navigation, headers and footers, sidebars,
// share, comment and related-article blocks, cookie notes,
// advertisements), read by the style sheets' own engine as each start tag
// is read, before and above the page's sheets.
#pragma once

#include <memory>
#include <string>

#include "css_sheet.h"

// The rules as written, in CSS.
const std::string& main_content_rules();
// The rules read into a sheet, once a run.
const std::shared_ptr<const StyleSheet>& main_content_sheet();
