#include <cstring>

#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"

namespace {

constexpr TagEntry kTagTable[] = {
    {"a", on_anchor},      {"blockquote", on_literal}, {"br", on_break},  {"listing", on_literal},
    {"plaintext", on_literal}, {"table", on_table},     {"td", on_cell},   {"th", on_cell},
    {"tr", on_row},        {"xmp", on_literal},
};

inline char
lower_ascii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

}  // namespace

bool
read_tag(TextInput& in, char tag_text[kTagBufferSize])
{
    if (markup_state.literal_mode)
        emit_char('<');
    size_t stored = 0;
    unsigned char ch = 0;
    do {
        if (!read_char(in, ch)) {
            tag_text[stored] = 0;
            return false;
        }
        tag_text[stored++] = static_cast<char>(ch);
        if (markup_state.literal_mode)
            emit_char(ch);
    } while (ch != '>' && stored < kTagBufferSize);
    // The terminator takes the place of the '>', or of the 256th character
    // of an overlong tag, which is thereby lost.
    tag_text[stored - 1] = 0;
    for (size_t i = 0; i + 1 < stored; ++i)
        tag_text[i] = lower_ascii(tag_text[i]);
    return true;
}

void
dispatch_tag(const char* tag_text)
{
    markup_state.closing_tag = tag_text[0] == '/' ? 1 : 0;
    const char* lookup = tag_text + markup_state.closing_tag;
    if (std::strncmp(lookup, "table", 5) == 0) {
        on_table();
        return;
    }
    for (const TagEntry& row : kTagTable) {
        // Any text beginning with 'a' matches every row, so row 1 takes it.
        if (lookup[0] == 'a' || std::strcmp(lookup, row.name) == 0) {
            row.handler();
            return;
        }
    }
}

void
emit_link(const char* tag_text)
{
    if (!markup_state.in_anchor || !run_options.keep_urls)
        return;
    const char* href = std::strstr(tag_text, "href");
    if (href == nullptr || std::strstr(tag_text, "http:") == nullptr)
        return;
    for (const char* p = href; *p != 0; ++p)
        emit_char(static_cast<unsigned char>(*p));
}

void
on_anchor()
{
    if (run_options.keep_urls)
        markup_state.in_anchor = markup_state.closing_tag ? 0 : 1;
}

void
on_literal()
{
    markup_state.literal_mode = markup_state.closing_tag ? 0 : 1;
}

void
on_break()
{
    if (!markup_state.in_table)
        emit_char(kLf);
}

void
on_table()
{
    markup_state.in_table = markup_state.closing_tag ? 0 : 1;
}

void
on_cell()
{
    if (markup_state.closing_tag)
        emit_char(run_options.table_delimiter);
}

void
on_row()
{
    if (markup_state.closing_tag)
        emit_char(kLf);
}
