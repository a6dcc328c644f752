// --main through the binary: the main content of small pages of each kind
// (an article among navigation, a list page, a page without <main>,
// layouts nested deep, lists of links and images inside the article), the page's sheets and --no-css, the filter form
// and records each scored on its own, and a page whose text passes the
// bound of the text held, which is written whole with a warning.
#include "e2e_harness.h"

#include <string>
#include <vector>

namespace {

// Paragraphs long enough to count, with their commas.
const std::string kFirst =
    "The river rose by three metres overnight, flooding the lower town, its market and the old mill road.";
const std::string kSecond =
    "Residents were moved to the school on the hill, where volunteers handed out blankets, soup and dry clothes.";
const std::string kThird =
    "The council said the water would fall by the weekend, though more rain, and wind, is forecast for Monday.";

std::string
article_paragraphs()
{
    return "<p>" + kFirst + "</p><p>" + kSecond + "</p><p>" + kThird + "</p>";
}

const std::string kArticleText = kFirst + "\r\n\r\n" + kSecond + "\r\n\r\n" + kThird + "\r\n";

const std::string kNavigation = "<nav><ul><li><a href=/>Home</a><li><a href=/news>News</a></ul></nav>";
const std::string kSidebar =
    "<div class=\"sidebar-right\"><h3>Most read</h3><p>A story about a cat that climbed a tree, and stayed, for "
    "days.</p></div>";
const std::string kFooter = "<footer><p>Copyright 2024 The Valley Times, all rights reserved.</p></footer>";

struct MainCase {
    const char* name;
    std::string html;
    std::string text;
};

class CleanMain : public EndToEnd {};

TEST_F(CleanMain, WritesThePagesMainContent)
{
    const std::vector<MainCase> cases = {
        {"an article among navigation, sidebar and footer",
         "<title>Flood in the valley</title><body>" + kNavigation + "<header><a href=/>The Valley Times</a></header>" +
             kSidebar + "<article><h1>Flood in the valley</h1>" + article_paragraphs() +
             "<div class=share-buttons><a href=#>Share</a></div></article>" + kFooter,
         "Flood in the valley\r\n\r\nFlood in the valley\r\n\r\n" + kArticleText},
        {"a page without a main element: the block of the most text wins",
         "<body><div id=menu-top><a href=/>Home</a> <a href=/a>About</a></div><div class=wrap><div "
         "class=content>" +
             article_paragraphs() +
             "</div><div class=comments-area><p>Great piece, thanks, it was an interesting read.</p></div></div>",
         kArticleText},
        {"nested layouts: the article deep inside, a related list beside it",
         "<body><div class=page><div class=row><div class=col><div class=col-inner><div class=post-body>" +
             article_paragraphs() +
             "</div></div></div><div class=col><ul class=related-links><li><a href=/1>Rain again in the "
             "north, and more</a><li><a href=/2>Roads closed for the weekend, says council</a></ul></div></div></div>",
         kArticleText},
        {"inside the article: a list of links cut out, an image's text left out, a list of words kept",
         "<body><article><img src=a.jpg alt=\"The flooded market\">" + article_paragraphs() +
             "<ul><li>sandbags<li>pumps</ul><ul><li><a href=/t/1>Weather</a><li><a href=/t/2>Valley</a></ul>"
             "</article>",
         kArticleText + "\r\n* sandbags\r\n* pumps\r\n"},
        {"a list page keeps its list: no block of paragraphs stands out",
         "<title>Archive</title><body>" + kNavigation +
             "<h1>Archive</h1><ul><li><a href=/1>Flood in the valley</a><li><a href=/2>Roads reopen</a>"
             "<li><a href=/3>School fair</a></ul>" +
             kFooter,
         "Archive\r\n\r\nArchive\r\n\r\n* Flood in the valley\r\n* Roads reopen\r\n* School fair\r\n"},
    };
    for (const MainCase& c : cases) {
        write_input("page.htm", c.html);
        RunResult r = run({"page.htm", "--main"});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(read_file("page.txt"), c.text) << c.name;
    }
}

// --main's own rules apply with --no-css too; the page's sheets do not.
TEST_F(CleanMain, OwnRulesStandWithoutThePagesSheets)
{
    std::string html = "<style>.note{display:none}</style><body>" + kNavigation +
                       "<div class=story><p class=note>An editor's note about this story, and its sources.</p>" +
                       article_paragraphs() + "</div>";
    write_input("page.htm", html);
    run({"page.htm", "--main"});
    EXPECT_EQ(read_file("page.txt"), kArticleText);
    run({"page.htm", "--main", "--no-css"});
    EXPECT_EQ(read_file("page.txt"), "An editor's note about this story, and its sources.\r\n\r\n" + kArticleText);
}

// The filter form and records: each record is a page of its own.
TEST_F(CleanMain, EveryRecordIsScoredOnItsOwn)
{
    std::string page = "<body>" + kNavigation + "<article>" + article_paragraphs() + "</article>" + kFooter;
    RunResult filtered = run({"--main", "--lf", "-"}, page);
    EXPECT_EQ(filtered.status, 0) << filtered.err;
    std::string lf_text = kFirst + "\n\n" + kSecond + "\n\n" + kThird + "\n";
    EXPECT_EQ(filtered.out, lf_text);
    std::string list = "<body>" + kNavigation + "<ul><li>one<li>two</ul>";
    RunResult records = run({"--records", "--main"}, "a\t" + page + "\nb\t" + list + "\nc\t" + page + "\n");
    EXPECT_EQ(records.status, 0) << records.err;
    std::string escaped = kFirst + "\\r\\n\\r\\n" + kSecond + "\\r\\n\\r\\n" + kThird;
    EXPECT_NE(records.out.find("a\tok\t" + escaped), std::string::npos) << records.out;
    EXPECT_NE(records.out.find("b\tok\t* one\\r\\n* two"), std::string::npos) << records.out;
    EXPECT_NE(records.out.find("c\tok\t" + escaped), std::string::npos) << records.out;
}

// Past 64 MB of text the page is written whole, as the clean mode writes
// it, with a warning, and the run ends well.
TEST_F(CleanMain, TextPastTheBoundIsWrittenWhole)
{
    std::string html = "<div class=story>";
    std::string paragraph = "<p>" + kFirst + "</p>";
    while (html.size() < (size_t{66} << 20))
        html += paragraph;
    html += "</div><div class=tail><p>" + kSecond + "</p></div>";
    write_input("page.htm", html);
    RunResult main = run({"page.htm", "--main"});
    EXPECT_EQ(main.status, 0) << main.err;
    EXPECT_NE((main.out + main.err).find("Page text past 64 MB"), std::string::npos) << main.out << main.err;
    std::string main_text = read_file("page.txt");
    run({"page.htm", "--clean"});
    std::string clean_text = read_file("page.txt");
    EXPECT_TRUE(main_text == clean_text) << "--main " << main_text.size() << " bytes, --clean " << clean_text.size();
}

}  // namespace
