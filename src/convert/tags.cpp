/*
 * Turns the text after a '<' into effects on the run. The text is gathered and lower-cased in a
 * buffer, matched against the rows of the tag table, then searched for a link to emit. read_tag,
 * dispatch_tag and emit_link go in that order: emit_link tests in_anchor, which has to reflect the
 * present tag already.
 */
#include <cstring>

#include "untag/ascii.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/tag_table.h"

bool
read_tag(RunState& run, TextInput& in, char tag_text[kTagBufferSize])
{
    if (run.markup.literal_mode)
        emit_char(run, '<');
    size_t stored = 0;
    unsigned char ch = 0;
    do {
        if (!read_char(in, ch)) {
            tag_text[stored] = 0;
            return false;
        }
        tag_text[stored++] = static_cast<char>(ch);
        if (run.markup.literal_mode)
            emit_char(run, ch);
    } while (ch != '>' && stored < kTagBufferSize);
    // The terminator takes the place of the '>', or of the 256th character
    // of an overlong tag, which is thereby lost.
    tag_text[stored - 1] = 0;
    // Stops short of the terminator: "B>" stores two characters, and only the 'B' is folded.
    for (size_t i = 0; i + 1 < stored; ++i)
        tag_text[i] = static_cast<char>(lower_ascii(static_cast<unsigned char>(tag_text[i])));
    return true;
}

void
dispatch_tag(RunState& run, const char* tag_text)
{
    run.markup.closing_tag = tag_text[0] == '/' ? 1 : 0;
    // closing_tag doubles as the offset past the slash, so "/a" and "a" are both looked up as "a".
    const char* lookup = tag_text + run.markup.closing_tag;
    size_t length = std::strlen(lookup);
    for (const TagEntry& row : kTagTable) {
        if (row_takes(row, reinterpret_cast<const unsigned char*>(lookup), length)) {
            run_tag_row(run, row);
            return;
        }
    }
}

void
emit_link(RunState& run, const char* tag_text)
{
    if (!run.markup.in_anchor || !run.options.keep_urls)
        return;
    const char* href = std::strstr(tag_text, "href");
    if (href == nullptr || std::strstr(tag_text, "http:") == nullptr)
        return;
    // Emits from "href" to the end of the tag, later attributes included, in lower case as
    // read_tag left it.
    for (const char* p = href; *p != 0; ++p)
        emit_char(run, static_cast<unsigned char>(*p));
}

void
on_anchor(RunState& run)
{
    run.markup.in_anchor = run.markup.closing_tag ? 0 : 1;
}

void
on_literal(RunState& run)
{
    run.markup.literal_mode = run.markup.closing_tag ? 0 : 1;
}

void
on_break(RunState& run)
{
    if (!run.markup.in_table)
        emit_char(run, kLf);
}

void
on_table(RunState& run)
{
    run.markup.in_table = run.markup.closing_tag ? 0 : 1;
}

void
on_cell(RunState& run)
{
    emit_char(run, run.options.table_delimiter);
}

void
on_row(RunState& run)
{
    emit_char(run, kLf);
}
