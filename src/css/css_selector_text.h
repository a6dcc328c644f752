// The text of a selector as CSS's tokenizer reads it: names with their
// escapes, quoted strings, white space and bracketed runs passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A letter, digit, '-', '_' or any byte of a non-ASCII character.
bool is_css_name_char(unsigned char ch);

struct SelectorText {
    std::string_view in;
    size_t at = 0;

    bool done() const { return at >= in.size(); }
    char peek(size_t ahead = 0) const { return at + ahead < in.size() ? in[at + ahead] : '\0'; }

    // Passes over white space; whether there was any.
    bool skip_space();
    // Whether a name (an identifier) starts here.
    bool starts_name() const;
    // A name, its escapes read; empty when none stands here.
    std::string read_name();
    // The same, its ASCII letters lower-cased: a type, attribute or
    // pseudo-class name, which CSS compares without regard to case.
    std::string read_lower_name();
    // A quoted string's content, or a name.
    bool read_value(std::string& value);
    // Passes over a bracketed run from after its '(' to after its ')'.
    bool skip_arguments();
};
