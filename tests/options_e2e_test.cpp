// Options through the real binary, from the command line and from the
// typed line of the prompt: their effect on the output file, the warnings,
// the two missing-value errors and the usage text.
#include "e2e_harness.h"
#include "usage_text.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string kPrompt = "html filename: ";

// A page on which every option shows: a long line, a remote link, a table.
const std::string kPage =
    "<p>one two three four five six seven eight nine ten</p>\n"
    "<a href=\"http://example.org/\">site</a>\n"
    "<table><tr><td>a</td><td>b</td></tr></table>end";

// The page unwrapped, with the table row as given.
std::string
unwrapped(const std::string& row)
{
    return "one two three four five six seven eight nine ten\r\nsite\r\n" + row + "\r\nend";
}

const std::string kPlain = unwrapped("a;b;");
const std::string kLinked =
    "one two three four five six seven eight nine ten\r\n"
    "href=\"http://example.org/\"site\r\na;b;\r\nend";
const std::string kWrapped20 = "one two three four\r\nfive six seven eight\r\nnine ten\r\nsite\r\na;b;\r\nend";
const std::string kWrapped5 =
    "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\nten\r\n"
    "site\r\na;b;\r\nend";

std::string
warning(const std::string& number)
{
    return "Suspicious line length specified: " + number + "\n";
}

// --- Options that reach the output -------------------------------------------

struct EffectCase {
    const char* label;
    std::vector<std::string> args;  // empty: the line below is typed
    std::string typed;
    std::string warnings;     // console text before "working..."
    std::string text;         // the output file
    std::string during = {};  // console text between "working..." and its line end
};

// Test names and failure messages show the case by its label.
void
PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<EffectCase>
effect_cases()
{
    // clang-format off
    return {
        {"NoOption", {"a.htm"}, "", "", kPlain},
        {"Url", {"a.htm", "/url"}, "", "", kLinked},
        {"UrlBeforeTheSpec", {"/url", "a.htm"}, "", "", kLinked},
        {"UrlUpperCase", {"/URL", "a.htm"}, "", "", kLinked},
        {"UrlWithDash", {"-url", "a.htm"}, "", "", kLinked},
        {"UrlFirstLetterOnly", {"/u", "a.htm"}, "", "", kLinked},
        {"Len20", {"a.htm", "/len=20"}, "", "", kWrapped20},
        {"LenUpperCase", {"/LEN=20", "a.htm"}, "", "", kWrapped20},
        {"LenWithDash", {"-len=20", "a.htm"}, "", "", kWrapped20},
        {"LengthSpelledOut", {"/length=20", "a.htm"}, "", "", kWrapped20},
        {"Len5NoWarning", {"/len=5", "a.htm"}, "", "", kWrapped5},
        // "three", "seven" and "eight" do not fit: each is cut, with the warning.
        {"Len4Warns", {"/len=4", "a.htm"}, "", warning("4"),
         "one\r\ntwo\r\nthre\r\ne\r\nfour\r\nfive\r\nsix\r\nseve\r\nn\r\neigh\r\nt\r\n"
         "nine\r\nten\r\nsite\r\na;b;\r\nend",
         "Exceedingly long line encountered\n"
         "Exceedingly long line encountered\n"
         "Exceedingly long line encountered\n"},
        {"Len133NoWarning", {"/len=133", "a.htm"}, "", "", kPlain},
        {"Len134Warns", {"/len=134", "a.htm"}, "", warning("134"), kPlain},
        {"LenEmptyWarnsAndWrapsNot", {"/len=", "a.htm"}, "", warning("0"), kPlain},
        {"LenNegativeWrapsNot", {"/len=-10", "a.htm"}, "", warning("-10"), kPlain},
        {"LastLenWins", {"/len=4", "/len=200", "/len=20", "a.htm"}, "",
         warning("4") + warning("200"), kWrapped20},
        {"DelComma", {"/del=,", "a.htm"}, "", "", unwrapped("a,b,")},
        {"DelUpperCaseLetterIsLowered", {"/Del=X", "a.htm"}, "", "", unwrapped("axbx")},
        {"DelTab", {"-del=TAB", "a.htm"}, "", "", unwrapped("a\tb\t")},
        {"DelTabular", {"/del=tabular", "a.htm"}, "", "", unwrapped("a\tb\t")},
        {"DelTa", {"/del=ta", "a.htm"}, "", "", unwrapped("atbt")},
        {"DelEmptyGivesNul", {"/del=", "a.htm"}, "", "", unwrapped("a\0b\0"s)},
        {"DelHighByte", {"/del=\xE9", "a.htm"}, "", "", unwrapped("a\xE9" "b\xE9")},
        {"IgnoredOptions", {"/x", "/", "-5", "/web/a.htm", "a.htm"}, "", "", kPlain},
        {"TypedUrlAndLen", {}, "a.htm /len=40 /url\n", "",
         "one two three four five six seven eight\r\nnine ten\r\n"
         "href=\"http://example.org/\"site\r\na;b;\r\nend"},
        {"TypedLenSwallowsTheLaterOption", {}, "a.htm /len=40 /del=,\n", warning("0"),
         unwrapped("a,b,")},
        {"TypedDelTakesTheLaterValue", {}, "a.htm /del=; /len=20\n", "",
         "one two three four\r\nfive six seven eight\r\nnine ten\r\nsite\r\na2b2\r\nend"},
        {"TypedLenSkipsBlanksAfterTheEquals", {}, "a.htm /len= 20\n", "", kWrapped20},
        {"TypedDashForm", {}, "a.htm -url\n", "", kLinked},
        // The long options, on the command line
        {"LongUrl", {"--url", "a.htm"}, "", "", kLinked},
        {"LongLen", {"a.htm", "--len=20"}, "", "", kWrapped20},
        {"LongLenWarns", {"--len=4", "--len=20", "a.htm"}, "", warning("4"), kWrapped20},
        {"LongDel", {"--del=,", "a.htm"}, "", "", unwrapped("a,b,")},
        {"LongDelLowered", {"--del=X", "a.htm"}, "", "", unwrapped("axbx")},
        {"LongDelTab", {"--del=tab", "a.htm"}, "", "", unwrapped("a\tb\t")},
        {"LongFormsMixWithShort", {"--len=20", "/del=,", "a.htm"}, "", "",
         "one two three four\r\nfive six seven eight\r\nnine ten\r\nsite\r\na,b,\r\nend"},
        {"LongDelTabAnyCase", {"--del=TAB", "a.htm"}, "", "", unwrapped("a\tb\t")},
        {"LongDelEquals", {"--del==", "a.htm"}, "", "", unwrapped("a=b=")},
        {"LongLenLeadingZeros", {"--len=0020", "a.htm"}, "", "", kWrapped20},
        {"LongLenZeroWarnsAndWrapsNot", {"--len=0", "a.htm"}, "", warning("0"), kPlain},
        // The short forms keep their reading: a first letter, a value as far
        // as it goes, anything else ignored.
        {"DashWordIgnored", {"-width=72", "a.htm", "-x"}, "", "", kPlain},
        {"ShortLenReadsItsDigits", {"/len=20x", "a.htm"}, "", "", kWrapped20},
        {"ShortLenOfLettersIsZero", {"-len=abc", "a.htm"}, "", warning("0"), kPlain},
    };
    // clang-format on
}

class EndToEndOptions : public EndToEnd, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EndToEndOptions, ReachTheOutput)
{
    const EffectCase& c = GetParam();
    const bool high_byte = std::any_of(c.args.begin(), c.args.end(), [](const std::string& arg) {
        return std::any_of(arg.begin(), arg.end(), [](char ch) { return (ch & 0x80) != 0; });
    });
    // Windows takes its command line as Unicode: wine decodes the Linux
    // arguments as UTF-8, so a lone byte above 127 does not arrive.
    if (high_byte && under_runner())
        GTEST_SKIP() << "a runner's command line recodes bytes above 127";
    write_input("a.htm", kPage);

    RunResult r = run(c.args, c.typed);

    const std::string prompt = c.args.empty() ? kPrompt : "";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, prompt + c.warnings + "working..." + c.during + "\nCreated ascii file a.txt\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), c.text);
}

INSTANTIATE_TEST_SUITE_P(Forms, EndToEndOptions, ::testing::ValuesIn(effect_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Options are applied before the search, so a warning comes before a refusal.
TEST_F(EndToEnd, BlankAfterLenOnTheCommandLineMakesTheValueTheSpec)
{
    write_input("a.htm", kPage);
    RunResult r = run({"/len=", "60"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, warning("0"));
    EXPECT_EQ(r.err, "Invalid filespec 60\n" + kNoMatch);
    EXPECT_EQ(listing(), std::vector<std::string>{"a.htm"});
}

// --- Runs that end before the search ------------------------------------------

std::string
unknown(const std::string& word)
{
    return "Unknown option " + word + "\n  untag --help lists the options\n";
}

std::string
not_a_number(const std::string& word)
{
    return "Invalid option value " + word + "\n  a whole number is wanted, such as --len=72\n";
}

std::string
not_one_character(const std::string& word)
{
    return "Invalid option value " + word + "\n  one character is wanted, or tab\n";
}

struct StopCase {
    const char* label;
    std::vector<std::string> args;  // empty: the line below is typed
    std::string typed;
    std::string out;
    std::string err;
    int status = 1;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<StopCase>
stop_cases()
{
    // clang-format off
    return {
        {"Help", {"/h"}, "", kUsage, ""},
        {"HelpUpperCase", {"/H"}, "", kUsage, ""},
        {"HelpWord", {"/help"}, "", kUsage, ""},
        {"QuestionMark", {"/?"}, "", kUsage, ""},
        {"DashQuestionMark", {"-?"}, "", kUsage, ""},
        {"DashHelp", {"-h"}, "", kUsage, ""},
        {"HelpAfterTheSpec", {"a.htm", "/h"}, "", kUsage, ""},
        {"HelpAfterWarnings", {"/len=3", "/del=,", "/len=500", "/h", "a.htm"}, "",
         warning("3") + warning("500") + kUsage, ""},
        {"HelpBeforeAnError", {"/h", "/len"}, "", kUsage, ""},
        {"TypedHelp", {}, "a.htm /h\n", kPrompt + kUsage, ""},
        {"TypedWarningThenHelp", {}, "a.htm /len=2 /?\n", kPrompt + warning("2") + kUsage, ""},
        {"MissingLength", {"a.htm", "/len"}, "", "", "Missing length value \n"},
        {"MissingLengthLongForm", {"/LENGTH", "a.htm"}, "", "", "Missing length value \n"},
        {"MissingDelimiter", {"a.htm", "/del"}, "", "", "Missing delimiter character \n"},
        {"MissingDelimiterDash", {"-d", "a.htm"}, "", "", "Missing delimiter character \n"},
        {"ErrorBeforeHelp", {"/len", "/h", "a.htm"}, "", "", "Missing length value \n"},
        {"WarningThenError", {"/len=2", "/d", "a.htm"}, "", warning("2"),
         "Missing delimiter character \n"},
        {"TypedMissingLength", {}, "a.htm /len\n", kPrompt, "Missing length value \n"},
        {"TypedMissingDelimiter", {}, "a.htm /url /del\n", kPrompt,
         "Missing delimiter character \n"},
        // --help and --version answer with status 0
        {"LongHelp", {"--help"}, "", kUsage + kLongOptionsLine, "", 0},
        {"LongHelpAfterTheSpecAndWarnings", {"a.htm", "/len=3", "--help"}, "",
         warning("3") + kUsage + kLongOptionsLine, "", 0},
        {"LongHelpBeforeAnError", {"--help", "/len"}, "", kUsage + kLongOptionsLine, "", 0},
        {"LongHelpBeforeAnUnknownWord", {"--help", "--cleen"}, "", kUsage + kLongOptionsLine, "", 0},
        {"LongVersion", {"--version", "a.htm"}, "", kVersionLine, "", 0},
        {"LongVersionBeforeHelp", {"--version", "--help"}, "", kVersionLine, "", 0},
        {"ShortHelpBeforeLongHelp", {"-h", "--help"}, "", kUsage, ""},
        {"LongLenWithoutValue", {"a.htm", "--len"}, "", "", "Missing length value \n"},
        {"LongDelWithoutValue", {"--del", "a.htm"}, "", "", "Missing delimiter character \n"},
        // A word after "--" that is no long option, or a long value that is
        // not whole, ends the run before anything is converted.
        {"UnknownLongOption", {"a.htm", "--cleen"}, "", "", unknown("--cleen")},
        {"UnknownLongOptionWithValue", {"--width=72", "a.htm"}, "", "", unknown("--width=72")},
        {"LongOptionsAreLowerCase", {"--LEN=20", "a.htm"}, "", "", unknown("--LEN=20")},
        {"LongOptionsAreWholeWords", {"a.htm", "--urls"}, "", "", unknown("--urls")},
        {"LongOptionsAreNotCut", {"--length=20", "a.htm"}, "", "", unknown("--length=20")},
        {"NoValueForAWordWithout", {"--url=x", "a.htm"}, "", "", unknown("--url=x")},
        {"ThreeDashes", {"---", "a.htm"}, "", "", unknown("---")},
        {"UnknownBeforeHelp", {"--output=x", "--help"}, "", "", unknown("--output=x")},
        {"UnknownAfterAWarning", {"/len=2", "--lfs", "a.htm"}, "", warning("2"), unknown("--lfs")},
        {"LongLenOfLetters", {"a.htm", "--len=abc"}, "", "", not_a_number("--len=abc")},
        {"LongLenWithTrailingLetters", {"a.htm", "--len=72x"}, "", "", not_a_number("--len=72x")},
        {"LongLenEmpty", {"--len=", "a.htm"}, "", "", not_a_number("--len=")},
        {"LongLenSigned", {"--len=-5", "a.htm"}, "", "", not_a_number("--len=-5")},
        {"LongLenWithABlank", {"--len= 20", "a.htm"}, "", "", not_a_number("--len= 20")},
        {"LongDelOfTwo", {"--del=ab", "a.htm"}, "", "", not_one_character("--del=ab")},
        {"LongDelEmpty", {"--del=", "a.htm"}, "", "", not_one_character("--del=")},
        {"LongDelTabs", {"--del=tabs", "a.htm"}, "", "", not_one_character("--del=tabs")},
        // The letter 'o' is the output folder, which needs its '='.
        {"DashOWithoutValue", {"a.htm", "-o", "out.txt"}, "", "", "Missing output folder \n"},
        {"OutWithoutValue", {"/out", "a.htm"}, "", "", "Missing output folder \n"},
        {"OutWithEmptyValue", {"/out=", "a.htm"}, "", "", "Missing output folder \n"},
        {"LongOutWithoutValue", {"a.htm", "--out"}, "", "", "Missing output folder \n"},
        {"TypedOutWithoutValue", {}, "a.htm /out\n", kPrompt, "Missing output folder \n"},
        // --encoding= takes a label of the Encoding Standard, and the clean
        // mode, once every option is read.
        {"EncodingUnknown", {"a.htm", "--clean", "--encoding=latin-9x"}, "", "",
         "Unknown encoding latin-9x\n  a label of the WHATWG Encoding Standard is wanted, such as shift_jis or "
         "windows-1251\n"},
        {"EncodingEmpty", {"a.htm", "--clean", "--encoding="}, "", "", "Missing encoding label \n"},
        {"EncodingWithoutValue", {"a.htm", "--clean", "--encoding"}, "", "", "Missing encoding label \n"},
        {"EncodingWithoutClean", {"a.htm", "--encoding=koi8-r"}, "", "", "--encoding= needs --clean \n"},
        {"EncodingWithoutCleanForRecords", {"--records", "--encoding=koi8-r"}, "", "",
         "--encoding= needs --clean \n"},
        // A typed line is cut at every '-': "--lf" there is "/lf", a length.
        {"TypedLongLfIsALength", {}, "a.htm --lf\n", kPrompt, "Missing length value \n"},
        // A typed line is cut at every '-': "--help" there is "/help".
        {"TypedLongHelpIsTheShortOne", {}, "a.htm --help\n", kPrompt + kUsage, ""},
    };
    // clang-format on
}

class EndToEndStops : public EndToEnd, public ::testing::WithParamInterface<StopCase> {};

TEST_P(EndToEndStops, EndBeforeTheSearch)
{
    const StopCase& c = GetParam();
    write_input("a.htm", kPage);

    RunResult r = run(c.args, c.typed);

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(listing(), std::vector<std::string>{"a.htm"});
}

INSTANTIATE_TEST_SUITE_P(UsageAndErrors, EndToEndStops, ::testing::ValuesIn(stop_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
