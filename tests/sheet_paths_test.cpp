// The link path rules of style sheets, on the path as it will be opened:
// percent escapes decoded, every '\' read as '/', joined with a relative
// <base href> and its `.` and `..` resolved.
#include <gtest/gtest.h>

#include <string>

#include "css/sheet_paths.h"

namespace {

struct PathCase {
    const char* base;  // a <base href>, or nullptr for none
    const char* href;
    const char* path;  // the host path for a page in "web/", or nullptr when refused
};

const PathCase kPathCases[] = {
    {nullptr, "site.css", "web/site.css"},
    {nullptr, " css/site.css?v=3#top ", "web/css/site.css"},
    {nullptr, "css\\site.css", "web/css/site.css"},
    {nullptr, "css%5Csite.css", "web/css/site.css"},
    {nullptr, "css%5csite.css", "web/css/site.css"},
    {nullptr, "css%2Fsite.css", "web/css/site.css"},
    {nullptr, "./css/../css/./site.css", "web/css/site.css"},
    {nullptr, "../../up.css", "web/../../up.css"},
    {nullptr, "my%20sheet.css", "web/my sheet.css"},
    {nullptr, "aux-menu.css", "web/aux-menu.css"},
    {nullptr, "console.css", "web/console.css"},
    {nullptr, "com10.css", "web/com10.css"},
    {"doc/", "site.css", "web/doc/site.css"},
    {"doc/index.html", "..%5Ccss%5Csite.css", "web/css/site.css"},
    {"doc%5C", "site.css", "web/doc/site.css"},
    {"a/b/", "../../../x.css", "web/../x.css"},
    // Refused: a UNC path, typed or escaped in any case.
    {nullptr, "\\\\server\\share\\x.css", nullptr},
    {nullptr, "%5C%5Cserver%5Cshare%5Cx.css", nullptr},
    {nullptr, "%5c%5cserver%5cshare%5cx.css", nullptr},
    {nullptr, "\\%5Cserver/share/x.css", nullptr},
    {nullptr, "//server/share/x.css", nullptr},
    {nullptr, "%2F%2Fserver%2Fshare%2Fx.css", nullptr},
    // A root, a drive, a scheme, a NUL.
    {nullptr, "/etc/site.css", nullptr},
    {nullptr, "%2Fetc%2Fsite.css", nullptr},
    {nullptr, "%5Cetc%5Csite.css", nullptr},
    {nullptr, "C:/site.css", nullptr},
    {nullptr, "C%3A/site.css", nullptr},
    {nullptr, "c%3asite.css", nullptr},
    {nullptr, "C%3A%5Csite.css", nullptr},
    {nullptr, "file:///etc/site.css", nullptr},
    {nullptr, "http://localhost/site.css", nullptr},
    {nullptr, "site.css%00", nullptr},
    {nullptr, "%00", nullptr},
    {nullptr, "site.css:stream", nullptr},
    // A device name, in any folder, with any extension and case.
    {nullptr, "nul", nullptr},
    {nullptr, "NUL.css", nullptr},
    {nullptr, "con.css", nullptr},
    {nullptr, "css/Aux.css", nullptr},
    {nullptr, "prn", nullptr},
    {nullptr, "com1.css", nullptr},
    {nullptr, "LPT9", nullptr},
    {nullptr, "nul .css", nullptr},
    {nullptr, "conin$", nullptr},
    {nullptr, "css%5Ccon.css", nullptr},
    // Nothing, or a folder.
    {nullptr, "", nullptr},
    {nullptr, "?v=1", nullptr},
    {nullptr, "css/", nullptr},
    {nullptr, "css%5C", nullptr},
    {nullptr, "css/..", nullptr},
    {nullptr, "..", nullptr},
    {"doc/", "..", nullptr},
    {"doc/", "../", nullptr},
};

TEST(SheetPaths, TheRulesHoldForThePathAsItWillBeOpened)
{
    for (const PathCase& c : kPathCases) {
        std::string base = "\n";
        if (c.base != nullptr) {
            ASSERT_TRUE(relative_base_folder(c.base, base)) << c.base;
        }
        std::string path;
        bool resolved = resolve_sheet_path("web/", base, c.href, path);
        if (c.path == nullptr)
            EXPECT_FALSE(resolved) << c.href << " gave " << path;
        else
            EXPECT_TRUE(resolved && path == c.path) << c.href << " gave " << (resolved ? path : "nothing");
    }
}

// A <base href> held to the same rules: one that is refused leaves the
// links where the page is.
TEST(SheetPaths, ABaseIsHeldToTheSameRules)
{
    for (const char* refused : {"%5C%5Cserver%5Cshare%5C", "\\\\server\\share\\", "%2Fetc%2F", "C%3A%5C", "con/",
                                "http://example.com/", "?x", "a%00/"}) {
        std::string folder;
        EXPECT_FALSE(relative_base_folder(refused, folder)) << refused << " gave " << folder;
    }
    std::string folder;
    EXPECT_TRUE(relative_base_folder("doc%5Cindex.html", folder));
    EXPECT_EQ(folder, "doc/");
}

}  // namespace
