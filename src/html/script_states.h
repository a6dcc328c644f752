// Script data, with its escape states: a script's text is never shown, so
// these states only find where the script ends.
#pragma once

#include <string_view>

#include "html/raw_text_states.h"

inline const unsigned char*
step_script_data_less_than_sign(TokenizerState& t, const unsigned char* p)
{
    if (*p == '/')
        return open_end_tag(t, TokenState::script_data_end_tag_open, p + 1);
    if (*p == '!')
        return go_to(t, TokenState::script_data_escape_start, p + 1);
    return go_to(t, TokenState::script_data, p);
}

// The escaped states, plain and double: `states` picks the one of each pair.
struct EscapedStates {
    TokenState escaped, dash, dash_dash, less_than_sign;
};
inline constexpr EscapedStates kEscaped = {TokenState::script_data_escaped, TokenState::script_data_escaped_dash,
                                           TokenState::script_data_escaped_dash_dash,
                                           TokenState::script_data_escaped_less_than_sign};
inline constexpr EscapedStates kDoubleEscaped = {
    TokenState::script_data_double_escaped, TokenState::script_data_double_escaped_dash,
    TokenState::script_data_double_escaped_dash_dash, TokenState::script_data_double_escaped_less_than_sign};

inline const unsigned char*
step_escaped(TokenizerState& t, const unsigned char* p, const unsigned char* end, const EscapedStates& states)
{
    for (; p < end; ++p) {
        if (*p == '-')
            return go_to(t, states.dash, p + 1);
        if (*p == '<')
            return go_to(t, states.less_than_sign, p + 1);
    }
    return p;
}

inline const unsigned char*
step_escaped_dash(TokenizerState& t, const unsigned char* p, const EscapedStates& states)
{
    if (*p == '-')
        return go_to(t, states.dash_dash, p + 1);
    if (*p == '<')
        return go_to(t, states.less_than_sign, p + 1);
    return go_to(t, states.escaped, p + 1);
}

inline const unsigned char*
step_escaped_dash_dash(TokenizerState& t, const unsigned char* p, const EscapedStates& states)
{
    switch (*p) {
    case '-':
        return p + 1;
    case '<':
        return go_to(t, states.less_than_sign, p + 1);
    case '>':
        return go_to(t, TokenState::script_data, p + 1);
    default:
        return go_to(t, states.escaped, p + 1);
    }
}

inline const unsigned char*
step_script_data_escaped_less_than_sign(TokenizerState& t, const unsigned char* p)
{
    if (*p == '/')
        return open_end_tag(t, TokenState::script_data_escaped_end_tag_open, p + 1);
    if (is_ascii_alpha(*p))
        return open_end_tag(t, TokenState::script_data_double_escape_start, p);
    return go_to(t, TokenState::script_data_escaped, p);
}

// The name after "<" or "</" in escaped script data, compared with
// "script"; letters past a mismatch keep it from being "script".
inline void
take_script_letter(TokenizerState& t, unsigned char ch)
{
    constexpr std::string_view kScript = "script";
    if (t.end_matched < kScript.size() && lower_ascii(static_cast<char>(ch)) == kScript[t.end_matched])
        ++t.end_matched;
    else
        t.end_matched = kScript.size() + 1;
}

// "<script" and "</script" inside an escaped script: `from` and `to` are
// the states before and after, `to` taken only when the name is "script".
inline const unsigned char*
step_double_escape_edge(TokenizerState& t, const unsigned char* p, TokenState from, TokenState to)
{
    unsigned char ch = *p;
    if (is_html_space(ch) || ch == '/' || ch == '>')
        return go_to(t, t.end_matched == 6 ? to : from, p + 1);
    if (is_ascii_alpha(ch)) {
        take_script_letter(t, ch);
        return p + 1;
    }
    return go_to(t, from, p);
}

inline const unsigned char*
step_script_data_double_escaped_less_than_sign(TokenizerState& t, const unsigned char* p)
{
    if (*p == '/')
        return open_end_tag(t, TokenState::script_data_double_escape_end, p + 1);
    return go_to(t, TokenState::script_data_double_escaped, p);
}
