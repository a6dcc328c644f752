// The elements that the tree rules, the layout and --main name, as HTML's
// algorithms and the layout's own rules name them: each a handle on its row
// of the element table, checked when the program is built.  Every other fact
// of an element is a column of its row.
#pragma once

#include "html/html_elements.h"

namespace el {

inline constexpr const ElementEntry* kA = element_named("a");
inline constexpr const ElementEntry* kAddress = element_named("address");
inline constexpr const ElementEntry* kArticle = element_named("article");
inline constexpr const ElementEntry* kBlockquote = element_named("blockquote");
inline constexpr const ElementEntry* kBody = element_named("body");
inline constexpr const ElementEntry* kDd = element_named("dd");
inline constexpr const ElementEntry* kDetails = element_named("details");
inline constexpr const ElementEntry* kDiv = element_named("div");
inline constexpr const ElementEntry* kDt = element_named("dt");
inline constexpr const ElementEntry* kFont = element_named("font");
inline constexpr const ElementEntry* kForeignObject = element_named("foreignobject");
inline constexpr const ElementEntry* kH1 = element_named("h1");
inline constexpr const ElementEntry* kH6 = element_named("h6");
inline constexpr const ElementEntry* kLi = element_named("li");
inline constexpr const ElementEntry* kMain = element_named("main");
inline constexpr const ElementEntry* kObject = element_named("object");
inline constexpr const ElementEntry* kOl = element_named("ol");
inline constexpr const ElementEntry* kOptgroup = element_named("optgroup");
inline constexpr const ElementEntry* kOption = element_named("option");
inline constexpr const ElementEntry* kP = element_named("p");
inline constexpr const ElementEntry* kPre = element_named("pre");
inline constexpr const ElementEntry* kSection = element_named("section");
inline constexpr const ElementEntry* kSummary = element_named("summary");
inline constexpr const ElementEntry* kSvg = element_named("svg");
inline constexpr const ElementEntry* kTable = element_named("table");
inline constexpr const ElementEntry* kTbody = element_named("tbody");
inline constexpr const ElementEntry* kTd = element_named("td");
inline constexpr const ElementEntry* kTemplate = element_named("template");
inline constexpr const ElementEntry* kTfoot = element_named("tfoot");
inline constexpr const ElementEntry* kTh = element_named("th");
inline constexpr const ElementEntry* kThead = element_named("thead");
inline constexpr const ElementEntry* kTr = element_named("tr");
inline constexpr const ElementEntry* kUl = element_named("ul");

}  // namespace el
