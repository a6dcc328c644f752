#include <cstring>
#include <string_view>

#include "untag/ascii.h"
#include "untag/convert.h"
#include "untag/entity_table.h"
#include "untag/line_writer.h"
#include "untag/run_end.h"

namespace {

// Whether the NUL-terminated `text`, its ASCII letters folded to lower
// case, is `name`.
bool
equal_folding_case(const char* text, std::string_view name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        // A shorter text stops here at its NUL, which no name holds.
        if (lower_ascii(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(name[i]))
            return false;
    }
    return text[name.size()] == 0;
}

void
emit_text(RunState& run, const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        emit_char(run, static_cast<unsigned char>(text[i]));
}

}  // namespace

unsigned char
decode_entity(const char* text)
{
    // The first character picks the row with its case unchanged, so "&AMP;"
    // is no entity while "&aMP;" is.
    for (const EntityEntry& entry : kEntityTable) {
        if (text[0] == entry.name[0])
            return equal_folding_case(text, entry.name) ? entry.character : 0;
    }
    return 0;
}

void
read_entity(RunState& run, TextInput& in)
{
    char text[kMaxEntityText + 1];
    size_t length = 0;
    unsigned char ch = 0;
    for (;;) {
        if (!read_char(in, ch)) {
            // The input ended before a terminator: the text read so far is
            // written as it stands.
            emit_text(run, text, length);
            return;
        }
        if (ch == 0)
            continue;  // a NUL adds nothing to the text
        if (length == kMaxEntityText)
            report_page_error(run, "bad ampersand code");
        text[length++] = static_cast<char>(ch);
        if (is_entity_terminator(ch))
            break;
    }
    text[length] = 0;
    if (ch == ';') {
        unsigned char decoded = decode_entity(text);
        if (decoded != 0) {
            emit_char(run, decoded);
            return;
        }
    }
    emit_text(run, text, length);
}
