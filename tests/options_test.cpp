// Options: parse_option on its lower-cased working copy, the values of
// "/len=" and "/del=", the warnings and errors, the usage text, and the
// cutting of a typed line into file specification and options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_host.h"
#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"
#include "usage_text.h"

namespace {

// The number is the stored length, not the typed one, so "len=99999" expects a warning that names
// 32767, the value after clamping.
std::string
warning(int length)
{
    return "Suspicious line length specified: " + std::to_string(length) + "\n";
}

// What a series of options did: the options record afterwards, the console
// text, and the exit status if the process was ended (-1 if not).
struct Outcome {
    // Settings the options leave alone keep what a new RunState gives them; the cases below expect
    // 0, 0 and ';' for those.
    RunOptions options;
    std::string out;
    std::string err;
    int status = -1;
};

class Options : public ::testing::Test {
protected:
    // Runs `action` on a new run and a host whose console is kept; the
    // lines of an error that ends the run are written as run_untag writes
    // them.
    template <typename Action>
    static Outcome observe(Action action)
    {
        // Host and run are made anew for each call, so no setting or console text carries over
        // from one case to the next. Both stand outside the try block because they are read after
        // a RunEnded has been caught.
        FakeHost host;
        RunState run;
        Outcome o;
        try {
            action(run, host);
        } catch (const RunEnded& ended) {
            o.status = ended.status;
            // The exception carries its error lines instead of having printed them, so they are
            // added here, after anything the host already holds. For usage text they are empty and
            // only the status tells that the run ended.
            host.err += ended.error_lines;
        }
        o.err = host.err;
        o.out = host.out;
        o.options = run.options;
        return o;
    }

    static Outcome parse(const std::vector<std::string>& option_texts)
    {
        // All texts go to the same run, in order, so a later option can replace an earlier
        // setting. An option that ends the run throws out of this loop, and the texts after it are
        // not parsed.
        return observe([&](RunState& run, DosHost& host) {
            for (const std::string& text : option_texts)
                parse_option(run, host, text.c_str());
        });
    }
};

struct OptionCase {
    std::vector<std::string> texts;  // each without its '/' or '-'
    int16_t keep_urls;
    int16_t max_line_length;
    // Unsigned, so that a byte such as 0xC4 compares as 196 and not as a negative number.
    unsigned char table_delimiter;
    std::string out;
};

// The brackets keep empty texts and leading blanks visible in a failure message: {"", " url"}
// becomes "[] [ url] ".
std::string
describe(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += "[" + text + "] ";
    return all;
}

// Lengths from 5 to 133 pass silently; others are warned about but still stored. The value starts
// after the last '=', so "len=1=72" gives 72 and "del=a=b" gives 'b'. For a delimiter, leading
// spaces are skipped but a tab counts as the character itself, and a value beginning with "tab"
// means a tab, while "ta" is just 't'. An empty delimiter value is stored as 0.
TEST_F(Options, SettingsAndWarnings)
{
    // These two lengths sit on either side of the 79-character limit. 'l', 76 blanks and "=5" make
    // exactly 79, so the 5 survives. With 77 blanks the text has 80 characters, the 5 is cut off
    // and '=' comes last, which reads as an empty value: length 0 and a warning.
    const std::string blanks77(77, ' ');
    const std::string blanks76(76, ' ');
    const OptionCase cases[] = {
        // "/url": the first character alone decides, in any letter case
        {{"url"}, 1, 0, ';', ""},
        {{"u"}, 1, 0, ';', ""},
        {{"urls"}, 1, 0, ';', ""},
        {{"URL"}, 1, 0, ';', ""},
        {{"Uxyz=3"}, 1, 0, ';', ""},
        // "/len="
        {{"len=60"}, 0, 60, ';', ""},
        {{"LEN=60"}, 0, 60, ';', ""},
        {{"l=40"}, 0, 40, ';', ""},
        {{"length=40"}, 0, 40, ';', ""},
        {{"len=4"}, 0, 4, ';', warning(4)},
        {{"len=5"}, 0, 5, ';', ""},
        {{"len=133"}, 0, 133, ';', ""},
        {{"len=134"}, 0, 134, ';', warning(134)},
        {{"len=-10"}, 0, -10, ';', warning(-10)},
        {{"len=0"}, 0, 0, ';', warning(0)},
        {{"len="}, 0, 0, ';', warning(0)},
        {{"len=abc"}, 0, 0, ';', warning(0)},
        {{"len= \t+7"}, 0, 7, ';', ""},
        {{"len=   60"}, 0, 60, ';', ""},
        {{"len=60abc"}, 0, 60, ';', ""},
        {{"len=1=72"}, 0, 72, ';', ""},
        {{"len=99999"}, 0, 32767, ';', warning(32767)},
        {{"len=-99999"}, 0, -32768, ';', warning(-32768)},
        {{"len=3", "len=200"}, 0, 200, ';', warning(3) + warning(200)},
        {{"len=3", "len=40"}, 0, 40, ';', warning(3)},
        {{"len=40", "len=3"}, 0, 3, ';', warning(3)},
        // the working copy holds 79 characters of the option text
        {{"l" + blanks76 + "=5"}, 0, 5, ';', ""},
        {{"l" + blanks77 + "=5"}, 0, 0, ';', warning(0)},
        // "/del="
        {{"del=,"}, 0, 0, ',', ""},
        {{"Del=,"}, 0, 0, ',', ""},
        {{"d=:"}, 0, 0, ':', ""},
        {{"delimiter=|"}, 0, 0, '|', ""},
        {{"del=X"}, 0, 0, 'x', ""},
        {{"del=\xC4"}, 0, 0, 0xC4, ""},
        {{"del=\xFF"}, 0, 0, 0xFF, ""},
        {{"del=tab"}, 0, 0, '\t', ""},
        {{"del=TAB"}, 0, 0, '\t', ""},
        {{"del=tabular"}, 0, 0, '\t', ""},
        {{"del=t"}, 0, 0, 't', ""},
        {{"del=ta"}, 0, 0, 't', ""},
        {{"del=\t"}, 0, 0, '\t', ""},
        {{"del="}, 0, 0, 0, ""},
        {{"del=   "}, 0, 0, 0, ""},
        {{"del=="}, 0, 0, 0, ""},
        {{"del=  ,"}, 0, 0, ',', ""},
        {{"del=a=b"}, 0, 0, 'b', ""},
        {{"del=,", "del=;"}, 0, 0, ';', ""},
        // everything else is ignored without a word
        {{"x"}, 0, 0, ';', ""},
        {{""}, 0, 0, ';', ""},
        {{"5"}, 0, 0, ';', ""},
        {{"-"}, 0, 0, ';', ""},
        {{"web/a.htm"}, 0, 0, ';', ""},
        {{"eurl"}, 0, 0, ';', ""},
        {{" url"}, 0, 0, ';', ""},
        // several kinds together
        {{"url", "len=60", "del=tab"}, 1, 60, '\t', ""},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(describe(c.texts));
        Outcome o = parse(c.texts);
        EXPECT_EQ(o.status, -1);
        EXPECT_EQ(o.options.keep_urls, c.keep_urls);
        EXPECT_EQ(o.options.max_line_length, c.max_line_length);
        // Converted to int so that a failure prints numbers; a tab or 0xFF shown as a character
        // would be hard to read.
        EXPECT_EQ(int{o.options.table_delimiter}, int{c.table_delimiter});
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

// No status field is needed, since each of these endings is expected to give 1. Usage text belongs
// in `out`, the missing-value messages in `err`.
struct EndingCase {
    std::vector<std::string> texts;
    std::string out;
    std::string err;
};

TEST_F(Options, MissingValuesAndUsageEndTheRun)
{
    // One blank more than the longest case above: 'l' and 78 blanks already fill the 79
    // characters, so the '=' itself is lost and the option counts as having no value at all.
    const std::string blanks78(78, ' ');
    const std::string blanks100(100, ' ');
    const EndingCase cases[] = {
        {{"len"}, "", "Missing length value \n"},
        {{"l"}, "", "Missing length value \n"},
        {{"LENGTH 40"}, "", "Missing length value \n"},
        {{"l" + blanks78 + "=5"}, "", "Missing length value \n"},
        {{"l" + blanks100 + "=5"}, "", "Missing length value \n"},
        {{"del"}, "", "Missing delimiter character \n"},
        {{"D"}, "", "Missing delimiter character \n"},
        {{"d" + blanks100 + "=,"}, "", "Missing delimiter character \n"},
        {{"len=3", "del"}, warning(3), "Missing delimiter character \n"},
        {{"h"}, kUsage, ""},
        {{"H"}, kUsage, ""},
        {{"help"}, kUsage, ""},
        {{"?"}, kUsage, ""},
        {{"?len=3"}, kUsage, ""},
        {{"url", "len=3", "h"}, warning(3) + kUsage, ""},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(describe(c.texts));
        Outcome o = parse(c.texts);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
    }
}

TEST_F(Options, OptionsBeforeTheUsageTextHaveTakenEffect)
{
    // The options are read after the run has ended, which shows that "?" undoes nothing: even the
    // length 3, which drew a warning, stays stored.
    Outcome o = parse({"url", "len=3", "del=x", "?"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.options.keep_urls, 1);
    EXPECT_EQ(o.options.max_line_length, 3);
    EXPECT_EQ(o.options.table_delimiter, 'x');
}

TEST_F(Options, UsageTextByteForByte)
{
    // Called directly, print_usage returns normally, hence the status -1. The same text reached
    // through parse_option ends the run with 1.
    Outcome o = observe([](RunState&, DosHost& host) { print_usage(host); });
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.out, kUsage);
    EXPECT_EQ(o.err, "");
}

struct LengthCase {
    const char* value;
    int16_t length;
};

// Only spaces and tabs may come before the sign, one sign is allowed, and digits must follow it at
// once; otherwise the result is 0. Reading stops at the first character that is not a digit.
// Results are held to the int16_t range, also for 23-digit numbers that would overflow 64 bits.
TEST(LineLength, Conversion)
{
    const LengthCase cases[] = {
        {"", 0},
        {"60", 60},
        {"007", 7},
        {" \t 12x", 12},
        {"+7", 7},
        {"-7", -7},
        {"+", 0},
        {"-", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"\n5", 0},
        {"5 5", 5},
        {"32767", 32767},
        {"32768", 32767},
        {"-32768", -32768},
        {"-32769", -32768},
        {"99999999999999999999999", 32767},
        {"-99999999999999999999999", -32768},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(parse_line_length(c.value), c.length) << "value \"" << c.value << "\"";
}

struct TypedLineCase {
    std::string line;
    std::string filespec;
    int16_t keep_urls;
    int16_t max_line_length;
    unsigned char table_delimiter;
    std::string out;
};

TEST_F(Options, TypedLineIsCutAtEveryOption)
{
    const TypedLineCase cases[] = {
        // an option's text runs to the end of the line
        {"a.htm /len=40 /del=,", "a.htm ", 0, 0, ',', warning(0)},
        {"a.htm /del=; /len=40", "a.htm ", 0, 40, '4', ""},
        {"a.htm /len /del=x", "a.htm ", 0, 0, 'x', warning(0)},
        {"*.htm /len=60 /url", "*.htm ", 1, 60, ';', ""},
        {"*.htm -url", "*.htm ", 1, 0, ';', ""},
        {"/len= 60", "", 0, 60, ';', ""},
        {"  a.htm/url", "  a.htm", 1, 0, ';', ""},
        // a '/' or '-' inside a word starts an option too
        {"my-page.htm", "my", 0, 0, ';', ""},
        {"a-b-c.htm", "a", 0, 0, ';', ""},
        {"web/a.htm", "web", 0, 0, ';', ""},
        {"a.htm", "a.htm", 0, 0, ';', ""},
        {"a.htm //url", "a.htm ", 1, 0, ';', ""},
    };
    for (const TypedLineCase& c : cases) {
        SCOPED_TRACE(c.line);
        char line[kPathSize] = {};
        // Strictly less, because the copy below also takes the terminating zero byte.
        ASSERT_LT(c.line.size(), sizeof line);
        std::memcpy(line, c.line.c_str(), c.line.size() + 1);
        Outcome o = observe([&](RunState& run, DosHost& host) { split_typed_line(run, host, line); });
        EXPECT_EQ(o.status, -1);
        // The line is cut in place: the same buffer then holds only what stood before the first
        // '/' or '-', including a trailing blank, and is empty when the line starts with an
        // option.
        EXPECT_EQ(std::string(line), c.filespec);
        EXPECT_EQ(o.options.keep_urls, c.keep_urls);
        EXPECT_EQ(o.options.max_line_length, c.max_line_length);
        EXPECT_EQ(int{o.options.table_delimiter}, int{c.table_delimiter});
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

// In "a.htm /len=3 -?" the warning comes before the usage text, which shows that the first option
// was handled before the second ended the run. Each case holds one whole typed line as its only
// text.
TEST_F(Options, TypedLineEndingTheRun)
{
    const EndingCase cases[] = {
        {{"a.htm /h"}, kUsage, ""},
        {{"a.htm /len=3 -?"}, warning(3) + kUsage, ""},
        {{"a.htm /len"}, "", "Missing length value \n"},
        {{"a.htm /url /d"}, "", "Missing delimiter character \n"},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        char line[kPathSize] = {};
        std::memcpy(line, c.texts[0].c_str(), c.texts[0].size() + 1);
        Outcome o = observe([&](RunState& run, DosHost& host) { split_typed_line(run, host, line); });
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
    }
}

}  // namespace
