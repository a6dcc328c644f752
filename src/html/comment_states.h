// Comments, bogus comments and CDATA sections: read to their end, never
// shown.
#pragma once

#include <string_view>

#include "html/tokenizer.h"
#include "html/vector_search.h"

// After "<!": "--" opens a comment, "[CDATA[" a CDATA section in foreign
// content; anything else (a DOCTYPE among them) is dropped up to the first
// '>'.
template <class Sink, Speed speed>
const unsigned char*
step_markup_declaration_open(Tokenizer<Sink, speed>& t, const unsigned char* p)
{
    constexpr std::string_view kCdata = "[CDATA[";
    unsigned char ch = *p;
    if (t.declaration_matched == 0) {
        t.declaration_is_cdata = ch == '[' && t.sink->in_foreign_content();
        if (ch != '-' && !t.declaration_is_cdata)
            return go_to(t, TokenState::bogus_comment, p);
        t.declaration_matched = 1;
        return p + 1;
    }
    if (!t.declaration_is_cdata) {
        if (ch != '-')
            return go_to(t, TokenState::bogus_comment, p);
        return go_to(t, TokenState::comment_start, p + 1);
    }
    if (ch != static_cast<unsigned char>(kCdata[t.declaration_matched]))
        return go_to(t, TokenState::bogus_comment, p);
    if (++t.declaration_matched == kCdata.size())
        t.state = TokenState::cdata_section;
    return p + 1;
}

// The comment start states, and comment end bang: `dash` is where a '-'
// goes, and a '>' ends the comment.
inline const unsigned char*
step_comment_edge(TokenizerState& t, const unsigned char* p, TokenState dash)
{
    if (*p == '-')
        return go_to(t, dash, p + 1);
    if (*p == '>')
        return go_to(t, TokenState::data, p + 1);
    return go_to(t, TokenState::comment, p);
}

inline const unsigned char*
step_comment_end(TokenizerState& t, const unsigned char* p)
{
    switch (*p) {
    case '>':
        return go_to(t, TokenState::data, p + 1);
    case '!':
        return go_to(t, TokenState::comment_end_bang, p + 1);
    case '-':
        // A third '-' is comment text; the comment may still end here.
        return p + 1;
    default:
        return go_to(t, TokenState::comment, p);
    }
}

inline const unsigned char*
step_cdata_section_end(TokenizerState& t, const unsigned char* p)
{
    if (*p == ']')
        return p + 1;
    if (*p == '>')
        return go_to(t, TokenState::data, p + 1);
    return go_to(t, TokenState::cdata_section, p);
}
