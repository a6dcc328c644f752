/*
 * Turns the reason for a failure into the words a message shows. reason_text picks the sentence by
 * the rule that was broken; with no rule set, the system error alone speaks, through error_text.
 * Two rules build their sentence from the names the reason carries, in helpers private to this
 * code. shown_name is separate: it makes a file name fit to print. Nothing here keeps state or
 * writes output; each function returns a new string.
 */
#include "untag/reason.h"

#include <utility>

std::string
error_text(const SystemError& error)
{
    // ErrorKind::none gives an empty string, which reason_text relies on to tell that there is no
    // system error. A kind without words of its own leaves the switch and is shown by its number.
    switch (error.kind) {
    case ErrorKind::none:
        return {};
    case ErrorKind::no_such_file:
        return "No such file or folder";
    case ErrorKind::permission_denied:
        return "Permission denied";
    case ErrorKind::read_only:
        return "Read-only file system";
    case ErrorKind::no_space:
        return "No space left on device";
    case ErrorKind::too_large:
        return "File too large";
    case ErrorKind::input_output:
        return "Input/output error";
    case ErrorKind::not_a_folder:
        return "Not a folder";
    case ErrorKind::is_a_folder:
        return "A folder where a file is expected";
    case ErrorKind::broken_pipe:
        return "Broken pipe";
    case ErrorKind::too_many_open_files:
        return "Too many open files in this process";
    case ErrorKind::too_many_open_files_in_system:
        return "Too many open files in the system";
    case ErrorKind::out_of_memory:
        return "Out of memory";
    case ErrorKind::too_many_links:
        return "Too many levels of symbolic links";
    case ErrorKind::name_too_long:
        return "File name too long";
    case ErrorKind::file_busy:
        return "Text file busy: a running program uses it";
    case ErrorKind::stale_handle:
        return "Stale file handle: the network share's file went away";
    case ErrorKind::other:
        break;
    }
    return "system error " + std::to_string(error.code);
}

namespace {

std::string
case_clash_text(const std::string& names)
{
    // One more name than there are commas: "Docs,docs" has one comma, so the count is 2 and reads
    // "two"; three names read "3".
    size_t count = 1;
    for (char ch : names)
        count += ch == ',';
    std::string many = count == 2 ? "two" : std::to_string(count);
    return many + " folders differ only in letter case: " + names;
}

// `folder` ends in the separator it is written with: "docs/".
std::string
a_folder_text(const std::string& folder)
{
    std::string bare = folder.substr(0, folder.empty() ? 0 : folder.size() - 1);
    return "a folder: give a file specification inside it, such as " + folder + "*.html, or run untag-tree " + bare;
}

}  // namespace

std::string
reason_text(const Reason& reason)
{
    std::string system = error_text(reason.error);
    switch (reason.rule) {
    case Rule::none:
        return system;
    case Rule::no_filespec:
        return "no file specification was given";
    case Rule::no_filespec_given:
        return "no file specification was given: name the pages, or - for standard input";
    case Rule::no_match:
        return "no file or folder matches";
    case Rule::a_folder:
        return a_folder_text(reason.names);
    case Rule::too_long:
        return "the path is longer than 79 characters";
    case Rule::case_clash:
        return case_clash_text(reason.names);
    case Rule::not_a_folder:
        return "not a folder: " + reason.names;
    case Rule::folder_unreadable:
        // With no system error recorded, the fallback yields "system error 0", so the text never
        // ends at the colon.
        return "the folder cannot be read: " + (system.empty() ? error_text({ErrorKind::other, 0}) : system);
    case Rule::not_a_regular_file:
        return "not a regular file";
    case Rule::is_a_folder:
        return "a folder has this name";
    case Rule::unknown_option:
        return "untag --help lists the options";
    case Rule::not_a_number:
        return "a whole number is wanted, such as --len=72";
    case Rule::not_one_character:
        return "one character is wanted, or tab";
    case Rule::unknown_encoding:
        return "a label of the WHATWG Encoding Standard is wanted, such as shift_jis or windows-1251";
    }
    return system;
}

std::string
shown_name(const std::string& name)
{
    std::string shown = name;
    for (char& ch : shown) {
        // Where char is signed, bytes from 128 up would be negative and pass the test below 32;
        // unsigned, the bytes of a UTF-8 name stay as they are.
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte == 127)
            ch = '?';
    }
    return shown;
}
