// Why something failed: the second line of an error message.  The texts
// are untag's own, the same on every host, so that both builds give the
// same messages; each host maps its system errors to the kinds below.
#pragma once

#include <cstdint>
#include <string>

// A system error by kind.
enum class ErrorKind {
    none,
    no_such_file,
    permission_denied,
    read_only,
    no_space,
    too_large,
    input_output,
    not_a_folder,                   // a part of the path names a file
    is_a_folder,                    // a folder where a file is expected
    broken_pipe,                    // the reader of a pipe has gone
    too_many_open_files,            // the process's limit of open files
    too_many_open_files_in_system,  // the system's
    out_of_memory,
    too_many_links,  // a loop of symbolic links, or a chain too long
    name_too_long,   // the path passes what the system takes
    file_busy,       // a program being run, or mapped, is that file
    stale_handle,    // the network share's file went away under the run
    other,           // any other: shown with its number
};

struct SystemError {
    ErrorKind kind = ErrorKind::none;
    int code = 0;  // the host's own number, for `other`

    bool failed() const { return kind != ErrorKind::none; }
};

// untag's own rules that refuse a path, or the system error alone.
enum class Rule {
    none,
    no_filespec,         // the file specification is empty
    no_filespec_given,   // no file specification among the arguments
    no_match,            // nothing matches
    a_folder,            // the file specification names a folder
    too_long,            // a path composed from the typed line passes 79 characters
    case_clash,          // folders differ only in the case of their letters
    not_a_folder,        // a part of the path names a file
    folder_unreadable,   // the folder of the file specification cannot be listed
    not_a_regular_file,  // a page is no longer a regular file
    is_a_folder,         // a folder has the output's name
    unknown_option,      // a word after "--" that is no long option
    not_a_number,        // the value of --len= is not a whole number
    not_one_character,   // the value of --del= is not one character or "tab"
    unknown_encoding,    // the value of --encoding= is no label of an encoding
};

struct Reason {
    Rule rule = Rule::none;
    SystemError error;
    // The folders of a case clash, the file of not_a_folder, the folder of
    // a_folder (with the separator it is written with).
    std::string names;

    bool known() const { return rule != Rule::none || error.failed(); }
};

inline Reason
because(SystemError error)
{
    return Reason{Rule::none, error, {}};
}

inline Reason
because(Rule rule, std::string names = {})
{
    return Reason{rule, {}, std::move(names)};
}

// The system error of a C library error number (errno), and of a Windows
// error code (GetLastError).  An interrupted call (EINTR) is made again by
// the host, never reported.
SystemError error_of_errno(int number);
SystemError error_of_windows(uint32_t code);

// The words of a system error: "Permission denied", "system error 5".
std::string error_text(const SystemError& error);
// The reason as one text, without the line's two leading blanks; empty
// when nothing is known.
std::string reason_text(const Reason& reason);

// A name as the console shows it: each control byte (0 to 31, 127) is a
// '?', so that a name cannot steer a terminal.  Bytes from 128 up stay.
std::string shown_name(const std::string& name);
