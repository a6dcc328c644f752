// What the clean mode keeps for a whole run and lends to each page: the
// style sheets read, the state of a page's sheets and the memo of named
// references, each large or worth keeping.  A page starts its sheets
// afresh (start_css_page); the cache and the memo carry over, as they hold
// only what the files and the names give.
#pragma once

#include <memory>

#include "css/css_files.h"
#include "css/css_page.h"
#include "html/reference_memo.h"

struct CleanState {
    SheetCache sheets;
    CssPage page;
    ReferenceMemo memo;
};
