#include <cstdio>
#include <cstring>

#include "encoding/encoding_tables.h"
#include "untag/ascii.h"
#include "untag/dos_host.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

// The value after the last '=' with its leading blanks skipped, or nullptr.
const char*
option_value(const char* copy)
{
    const char* equals = std::strrchr(copy, '=');
    if (equals == nullptr)
        return nullptr;
    const char* value = equals + 1;
    while (*value == ' ')
        ++value;
    return value;
}

// The value of an option that must have one; ends the run with `missing`
// when there is none.
const char*
required_value(const char* copy, const char* missing)
{
    const char* value = option_value(copy);
    if (value == nullptr)
        report_error(missing, nullptr);
    return value;
}

// Warns of a length outside 5 to 133, and uses it all the same.
void
use_line_length(RunState& run, DosHost& host, int16_t length)
{
    if (length < 5 || length > 133) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", length);
        console_write(host, "Suspicious line length specified: ");
        console_write(host, number);
        console_write(host, "\n");
    }
    run.options.max_line_length = length;
}

void
set_line_length(RunState& run, DosHost& host, const char* copy)
{
    const char* value = required_value(copy, "Missing length value");
    use_line_length(run, host, parse_line_length(value));
}

void
set_delimiter(RunState& run, const char* copy)
{
    const char* value = required_value(copy, "Missing delimiter character");
    if (std::strncmp(value, "tab", 3) == 0)
        run.options.table_delimiter = kTab;
    else
        run.options.table_delimiter = static_cast<unsigned char>(value[0]);
}

// The output folder as typed at the prompt: the value of the lower-cased
// copy, a DOS path.
void
set_typed_output_folder(RunState& run, const char* copy)
{
    const char* value = option_value(copy);
    if (value == nullptr || *value == 0)
        report_error("Missing output folder", nullptr);
    run.output_folder = value;
    run.output_folder_typed = true;
}

// The output folder as given on the command line: everything after the
// first '=', as typed, of any length.
void
set_output_folder(RunState& run, const char* option_text)
{
    const char* equals = std::strchr(option_text, '=');
    if (equals == nullptr || equals[1] == 0)
        report_error("Missing output folder", nullptr);
    run.output_folder = equals + 1;
    run.output_folder_typed = false;
}

// The folder of --base=, as given on the command line; checked once the
// options are read.
void
set_sheet_base(RunState& run, const char* argument)
{
    const char* equals = std::strchr(argument, '=');
    if (equals == nullptr || equals[1] == 0)
        report_error("Missing base folder", nullptr);
    run.sheet_base = equals + 1;
}

constexpr const char* kVersionLine = "untag " UNTAG_VERSION_TEXT
                                     "  Free software from the untag developers; no warranty.\n";

enum class LongAction {
    help,
    version,
    as_short,
    length,
    delimiter,
    lf_line_ends,
    records,
    no_css,
    quiet,
    main,
    encoding,
    base
};

// The long options, in the order --help lists them.  --url, --clean and
// --out= act as the short option of their first letter, with the text after
// the "--"; --len= and --del= as theirs, their values checked whole.  A word
// ending in '=' takes a value, and standing alone it gets the short
// option's missing-value error.
struct LongOption {
    const char* word;
    LongAction action;
};

constexpr LongOption kLongOptions[] = {
    {"help", LongAction::help},          {"version", LongAction::version}, {"url", LongAction::as_short},
    {"len=", LongAction::length},        {"del=", LongAction::delimiter},  {"clean", LongAction::as_short},
    {"out=", LongAction::as_short},      {"lf", LongAction::lf_line_ends}, {"records", LongAction::records},
    {"no-css", LongAction::no_css},      {"quiet", LongAction::quiet},     {"main", LongAction::main},
    {"encoding=", LongAction::encoding}, {"base=", LongAction::base},
};

// The lines --help adds after the long options.
constexpr const char* kLongHelp =
    "       \t/clean\tthe text as a browser shows the page, in ASCII\n"
    "       \t/out=\tfolder for the text files (made when missing)\n"
    "       \t--lf\tLF line ends instead of CR LF\n"
    "       \t--records\tlines of KEY TAB page in, KEY TAB status TAB text out\n"
    "       \t--no-css\t/clean reads no style sheets: hidden text is shown\n"
    "       \t--quiet\tno working... and Created lines; warnings and errors stay\n"
    "       \t--main\t/clean writes only the page's main content\n"
    "       \t--encoding=\t/clean reads every page in this encoding (shift_jis, ...)\n"
    "       \t--base=\t/clean reads linked style sheets from this folder\n"
    "       \t-\tas filespec: standard input to standard output\n"
    "       \t--\tends the options: every later argument is a filespec\n"
    "Quote a wildcard: untag '*.htm'; unquoted, the shell's names are each converted.\n"
    "Text files go beside their pages (a.htm gives a.txt), or into the /out= folder.\n"
    "A whole tree with every core: untag-tree TREE [options] (man untag-tree).\n"
    "Every option, message and exit status: man untag.\n";

// "url" is only "url"; "len=" is "len=" with any value, and "len" alone.
bool
names_long_option(const char* word, const LongOption& option)
{
    size_t length = std::strlen(option.word);
    bool takes_value = option.word[length - 1] == '=';
    if (std::strncmp(word, option.word, length) == 0)
        return takes_value || word[length] == 0;
    return takes_value && std::strncmp(word, option.word, length - 1) == 0 && word[length - 1] == 0;
}

const LongOption*
find_long_option(const char* word)
{
    for (const LongOption& option : kLongOptions) {
        if (names_long_option(word, option))
            return &option;
    }
    return nullptr;
}

// The value of --len=N, a whole number; --len alone is the short option's
// missing value.
void
set_long_line_length(RunState& run, DosHost& host, const char* argument)
{
    const char* value = std::strchr(argument, '=');
    if (value == nullptr) {
        parse_command_line_option(run, host, argument + 2);
        return;
    }
    ++value;
    if (*value == 0 || std::strspn(value, "0123456789") != std::strlen(value))
        report_error("Invalid option value", argument, because(Rule::not_a_number));
    use_line_length(run, host, parse_line_length(value));
}

// The value of --del=C, one character or "tab", in either case as the
// short option reads it.
void
set_long_delimiter(RunState& run, const char* argument)
{
    const char* value = std::strchr(argument, '=');
    if (value == nullptr)
        report_error("Missing delimiter character", nullptr);
    ++value;
    size_t length = std::strlen(value);
    bool tab = length == 3 && lower_ascii(value[0]) == 't' && lower_ascii(value[1]) == 'a' &&
               lower_ascii(value[2]) == 'b';
    if (length != 1 && !tab)
        report_error("Invalid option value", argument, because(Rule::not_one_character));
    run.options.table_delimiter = tab ? kTab : static_cast<unsigned char>(lower_ascii(value[0]));
}

// The value of --encoding=LABEL, any label of the Encoding Standard.
void
set_page_encoding(RunState& run, const char* argument)
{
    const char* value = std::strchr(argument, '=');
    if (value == nullptr || value[1] == 0)
        report_error("Missing encoding label", nullptr);
    Encoding encoding;
    if (!encoding_for_label(value + 1, encoding))
        report_error("Unknown encoding", value + 1, because(Rule::unknown_encoding));
    run.options.page_encoding = static_cast<int16_t>(encoding);
}

void
print_long_options(DosHost& host)
{
    console_write(host, "long options:");
    for (const LongOption& option : kLongOptions) {
        console_write(host, " --");
        console_write(host, option.word);
    }
    console_write(host, "\n");
}

}  // namespace

int16_t
parse_line_length(const char* value)
{
    while (*value == ' ' || *value == '\t')
        ++value;
    bool negative = false;
    if (*value == '+' || *value == '-')
        negative = *value++ == '-';
    // Saturates at the ends of the 16-bit range.
    long number = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        number = number * 10 + (*value - '0');
        if (number > 32768)
            number = 32768;
    }
    if (negative)
        number = -number;
    if (number > 32767)
        number = 32767;
    return static_cast<int16_t>(number);
}

void
parse_option(RunState& run, DosHost& host, const char* option_text)
{
    // An option text longer than the working copy is cut to it.
    char copy[kPathSize];
    size_t n = 0;
    for (; n + 1 < sizeof copy && option_text[n] != 0; ++n)
        copy[n] = lower_ascii(option_text[n]);
    copy[n] = 0;

    switch (copy[0]) {
    case 'u':
        run.options.keep_urls = 1;
        break;
    case 'l':
        set_line_length(run, host, copy);
        break;
    case 'd':
        set_delimiter(run, copy);
        break;
    case 'c':
        run.options.clean_mode = 1;
        break;
    case 'o':
        set_typed_output_folder(run, copy);
        break;
    case 'h':
    case '?':
        print_usage(host);
        end_run(1);
    default:
        break;
    }
}

void
print_usage(DosHost& host)
{
    console_write(host, "\n");
    console_write(host, kVersionLine);
    console_write(host,
                  "\n"
                  "Writes an ascii text file from an html file, stripping tags.\n"
                  "\n"
                  "Usage: untag [filespec] [options]\n"
                  "\n"
                  "option:\t/url\tleave remote URL references (HREF=\"http:...)\n"
                  "       \t/len=\tmaximum line length for output file\n"
                  "       \t/del=\ttable delimiter character (default is ';')\n");
}

void
parse_command_line_option(RunState& run, DosHost& host, const char* option_text)
{
    if (lower_ascii(option_text[0]) == 'o')
        set_output_folder(run, option_text);
    else
        parse_option(run, host, option_text);
}

bool
parse_long_option(RunState& run, DosHost& host, const char* argument)
{
    if (std::strncmp(argument, "--", 2) != 0)
        return false;
    const char* word = argument + 2;
    const LongOption* option = find_long_option(word);
    if (option == nullptr)
        report_error("Unknown option", argument, because(Rule::unknown_option));
    switch (option->action) {
    case LongAction::help:
        print_usage(host);
        print_long_options(host);
        console_write(host, kLongHelp);
        end_run(0);
    case LongAction::version:
        console_write(host, kVersionLine);
        end_run(0);
    case LongAction::as_short:
        parse_command_line_option(run, host, word);
        break;
    case LongAction::length:
        set_long_line_length(run, host, argument);
        break;
    case LongAction::delimiter:
        set_long_delimiter(run, argument);
        break;
    case LongAction::lf_line_ends:
        run.options.lf_line_ends = 1;
        break;
    case LongAction::records:
        // Taken before the options are read (see asks_for_records).
        break;
    case LongAction::no_css:
        run.options.no_css = 1;
        break;
    case LongAction::quiet:
        run.options.quiet = 1;
        break;
    case LongAction::main:
        run.options.clean_mode = 1;
        run.options.main_content = 1;
        break;
    case LongAction::encoding:
        set_page_encoding(run, argument);
        break;
    case LongAction::base:
        set_sheet_base(run, argument);
        break;
    }
    return true;
}
