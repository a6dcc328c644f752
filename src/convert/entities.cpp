#include <array>
#include <cstring>

#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"

namespace {

struct EntityEntry {
    const char* name;
    unsigned char character;
};

constexpr EntityEntry kEntityTable[] = {
    {"amp;", '&'}, {"copy;", 'c'}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'},
};

inline unsigned char
fold_ascii(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<unsigned char>(ch - 'A' + 'a') : ch;
}

bool
equal_folding_case(const char* text, const char* name)
{
    for (;; ++text, ++name) {
        unsigned char a = fold_ascii(static_cast<unsigned char>(*text));
        if (a != static_cast<unsigned char>(*name))
            return false;
        if (a == 0)
            return true;
    }
}

void
emit_text(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        emit_char(static_cast<unsigned char>(text[i]));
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
read_entity(TextInput& in)
{
    char text[kMaxEntityText + 1];
    size_t length = 0;
    unsigned char ch = 0;
    for (;;) {
        if (!read_char(in, ch)) {
            // The input ended before a terminator: the text read so far is
            // written as it stands.
            emit_text(text, length);
            return;
        }
        if (ch == 0)
            continue;  // a NUL adds nothing to the text
        if (length == kMaxEntityText)
            report_error("bad ampersand code", nullptr);
        text[length++] = static_cast<char>(ch);
        if (is_entity_terminator(ch))
            break;
    }
    text[length] = 0;
    if (ch == ';') {
        unsigned char decoded = decode_entity(text);
        if (decoded != 0) {
            emit_char(decoded);
            return;
        }
    }
    emit_text(text, length);
}
