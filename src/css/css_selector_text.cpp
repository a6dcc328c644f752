// The text of a selector: CSS's names, escapes and strings.
#include "css/css_selector_text.h"

#include <cstdint>

#include "css/css_text.h"
#include "untag/ascii.h"

namespace {

bool
is_hex(char ch)
{
    return hex_digit_value(static_cast<unsigned char>(ch)) >= 0;
}

void
append_utf8(std::string& out, uint32_t cp)
{
    // Six hex digits can reach 0xFFFFFF, so values above 0x10FFFF do arrive here; like zero and
    // the surrogates they become U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9: the high bits go into the lead
        // byte, six bits into each byte after it.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool
is_css_name_char(unsigned char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' ||
           ch >= 0x80;
}

bool
SelectorText::skip_space()
{
    size_t from = at;
    while (!done() && is_css_space(in[at]))
        ++at;
    return at > from;
}

bool
SelectorText::starts_name() const
{
    char ch = peek();
    if (ch == '\\')
        return at + 1 < in.size() && in[at + 1] != '\n';
    if (ch == '-')
        return is_css_name_char(static_cast<unsigned char>(peek(1))) || peek(1) == '\\';
    return is_css_name_char(static_cast<unsigned char>(ch)) && !(ch >= '0' && ch <= '9');
}

// Takes name characters from the first on, without asking starts_name(), so a run that begins with
// a digit is read too; read_value() and #id rely on that.
std::string
SelectorText::read_name()
{
    std::string name;
    while (!done()) {
        unsigned char ch = static_cast<unsigned char>(in[at]);
        // A backslash at the end or before a newline is no escape: it falls through to the name
        // character test below, which ends the name.
        if (ch == '\\' && at + 1 < in.size() && in[at + 1] != '\n') {
            ++at;
            if (!is_hex(in[at])) {
                // Adds one byte of the escaped character; the later bytes of a non-ASCII one are
                // 0x80 or more, so the next rounds take them as name characters.
                name += in[at++];
                continue;
            }
            uint32_t cp = 0;
            for (int digits = 0; digits < 6 && !done() && is_hex(in[at]); ++digits, ++at)
                cp = cp * 16 + static_cast<uint32_t>(hex_digit_value(static_cast<unsigned char>(in[at])));
            // One white space after the digits belongs to the escape: \31 23 reads as 0x31, the
            // space is dropped, and the name is 123.
            if (!done() && is_css_space(in[at]))
                ++at;
            append_utf8(name, cp);
            continue;
        }
        if (!is_css_name_char(ch))
            break;
        name += static_cast<char>(ch);
        ++at;
    }
    return name;
}

std::string
SelectorText::read_lower_name()
{
    std::string name = read_name();
    for (char& ch : name)
        ch = css_lower(ch);
    return name;
}

bool
SelectorText::read_value(std::string& value)
{
    char quote = peek();
    if (quote != '"' && quote != '\'') {
        if (!starts_name() && !(peek() >= '0' && peek() <= '9'))
            return false;
        value = read_name();
        return true;
    }
    ++at;
    while (!done() && in[at] != quote) {
        if (in[at] == '\n')
            return false;
        if (in[at] == '\\' && at + 1 < in.size()) {
            ++at;
            if (in[at] == '\n') {
                ++at;
                continue;
            }
            if (is_hex(in[at])) {
                // Back to the backslash, so that read_name() decodes the escape. It may run on
                // past it, but stops at a bare quote, which is no name character.
                --at;
                std::string escaped = read_name();
                value += escaped;
                continue;
            }
        }
        value += in[at++];
    }
    if (done())
        return false;
    ++at;
    return true;
}

bool
SelectorText::skip_arguments()
{
    // The caller has passed the opening bracket, so one is open already. Brackets inside quotes
    // are not counted.
    int depth = 1;
    char quote = 0;
    for (; !done(); ++at) {
        char ch = in[at];
        if (quote != 0) {
            // Steps over the escaped character, so that an escaped quote does not close the
            // string. At the end of the input this can leave the position past the size, which
            // done() allows for.
            if (ch == '\\')
                ++at;
            else if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')' && --depth == 0) {
            ++at;
            return true;
        }
    }
    return false;
}
