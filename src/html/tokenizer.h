// The clean mode's tokenizer: reads markup as HTML's tokenizer does, one
// state per state of HTML's, and hands what it reads to a sink.  It
// streams: the state carries from one buffer to the next, so the result
// is the same however the input is cut, and it keeps nothing but a tag's
// name and the value its element keeps, each bounded.
//
// The sink is a template parameter, so that its calls are inlined into the
// states.  It takes:
//   void text(const unsigned char* text, size_t size)  a run of text, size > 0
//   void character(char32_t cp)    a character from a character reference
//   void markup()                  a '<' in text that opens markup
//   TextContent tag(TagToken& tag) a tag; returns how the text after it is
//                                  read (HTML's tree builder decides that)
//   bool in_foreign_content()      whether "<![CDATA[" opens a CDATA section
//   void end()                     the end of the file
// Nothing else of the sink is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/page_bytes.h"
#include "html/character_reference.h"
#include "html/html_elements.h"
#include "html/tag_token.h"
#include "html/tokenizer_speed.h"
#include "html/vector_search.h"

enum class TokenState : uint8_t {
    data,
    rcdata,
    rawtext,
    script_data,
    plaintext,
    tag_open,
    end_tag_open,
    tag_name,
    rcdata_less_than_sign,
    rcdata_end_tag_open,
    rcdata_end_tag_name,
    rawtext_less_than_sign,
    rawtext_end_tag_open,
    rawtext_end_tag_name,
    script_data_less_than_sign,
    script_data_end_tag_open,
    script_data_end_tag_name,
    script_data_escape_start,
    script_data_escape_start_dash,
    script_data_escaped,
    script_data_escaped_dash,
    script_data_escaped_dash_dash,
    script_data_escaped_less_than_sign,
    script_data_escaped_end_tag_open,
    script_data_escaped_end_tag_name,
    script_data_double_escape_start,
    script_data_double_escaped,
    script_data_double_escaped_dash,
    script_data_double_escaped_dash_dash,
    script_data_double_escaped_less_than_sign,
    script_data_double_escape_end,
    before_attribute_name,
    attribute_name,
    after_attribute_name,
    before_attribute_value,
    attribute_value_double_quoted,
    attribute_value_single_quoted,
    attribute_value_unquoted,
    after_attribute_value_quoted,
    self_closing_start_tag,
    bogus_comment,
    markup_declaration_open,
    comment_start,
    comment_start_dash,
    comment,
    comment_end_dash,
    comment_end,
    comment_end_bang,
    cdata_section,
    cdata_section_bracket,
    cdata_section_end,
    character_reference,  // its own states are CharacterReference's
};

struct TokenizerState {
    TokenState state = TokenState::data;

    // The tag being read: its name, lower-cased, as far as a known element's
    // name can reach, and the value kept of it.
    TagToken tag;
    PackedName name;
    // The attribute being read: its name, lower-cased and packed as far as
    // a kept one's can reach, and its length.
    uint64_t attribute = 0;
    size_t attribute_size = 0;
    KeptText* value = nullptr;  // where its value goes, when it is kept
    // The packed name of the attribute this tag's element keeps, 0 for none.
    uint64_t kept_attribute = 0;
    // Whether a link's href is kept.
    bool keep_links = false;
    // The page's single-byte encoding, whose bytes a kept value is made
    // UTF-8 from; null for a page read as UTF-8.
    const PageBytes* page_bytes = nullptr;
    // The attributes the style sheets read, and which of them this tag's
    // element asks for.
    StyleAttributes style_values;
    uint8_t style_capture = 0;

    // Raw text, RCDATA and script data end at the end tag of the element
    // that began them; `end_matched` characters of its name have been
    // read after "</" so far (the temporary buffer of HTML's tokenizer).
    const ElementEntry* raw_element = nullptr;
    bool raw_shown = false;  // its text is handed on
    size_t end_matched = 0;
    // Those characters as written, for the text they are when no end tag
    // follows.
    char end_text[kLongestElementName] = {};
    // A character reference, and the state it began in.
    TokenState return_state = TokenState::data;
    CharacterReference reference;
    // The characters read of "--" or "[CDATA[" after "<!".
    size_t declaration_matched = 0;
    bool declaration_is_cdata = false;
};

// `speed` chooses the build of the machine (tokenizer_speed.h).
template <class Sink, Speed speed = Speed::fast>
struct Tokenizer : TokenizerState {
    Sink* sink = nullptr;
};

// Where a state stops: it leaves the tokenizer in `next` and reads on at
// `p`.  At a buffer's end, this is how a state keeps itself for the next.
inline const unsigned char*
go_to(TokenizerState& t, TokenState next, const unsigned char* p)
{
    t.state = next;
    return p;
}

// Reads up to the next `ch`; past it the tokenizer goes on in `next`.
inline const unsigned char*
read_to_byte(TokenizerState& t, const unsigned char* p, const unsigned char* end, unsigned char ch, TokenState next)
{
    const unsigned char* found = find_byte(p, end, ch);
    return found == end ? end : go_to(t, next, found + 1);
}

// One byte: `ch` takes the tokenizer on to `next`; any other goes to
// `otherwise`, which reads it again.
inline const unsigned char*
step_on_byte(TokenizerState& t, const unsigned char* p, unsigned char ch, TokenState next, TokenState otherwise)
{
    return *p == ch ? go_to(t, next, p + 1) : go_to(t, otherwise, p);
}

// An '&' where a character reference may begin; `return_state` is where the
// tokenizer goes on when it is read, an attribute value's state when
// `in_attribute`.
inline const unsigned char*
begin_character_reference(TokenizerState& t, TokenState return_state, bool in_attribute, const unsigned char* p)
{
    t.return_state = return_state;
    begin_reference(t.reference, in_attribute);
    return go_to(t, TokenState::character_reference, p);
}

// The tokenizer reads the text after a tag as `content` says.
inline void
enter_text_content(TokenizerState& t, const TextContent& content)
{
    static constexpr TokenState kStates[] = {TokenState::data, TokenState::rcdata, TokenState::rawtext,
                                             TokenState::script_data, TokenState::plaintext};
    if (content.mode == TextMode::markup) [[likely]] {
        t.state = TokenState::data;
        return;
    }
    t.state = kStates[static_cast<size_t>(content.mode)];
    t.raw_element = content.element;
    t.raw_shown = content.shown;
}

template <class Sink, Speed speed>
inline void
emit_text(Tokenizer<Sink, speed>& t, const unsigned char* text, size_t size)
{
    if (size > 0)
        t.sink->text(text, size);
}

inline constexpr unsigned char kLessThan[] = {'<'};
inline constexpr unsigned char kEndTagStart[] = {'<', '/'};
