// The clean mode's tokenizer: reads markup as HTML's tokenizer does, one
// state per state of HTML's, and hands text and tags to the layout.  It
// streams: the state carries from one buffer to the next, so the result
// is the same however the input is cut, and it keeps nothing but a tag's
// name and the values the layout needs, each bounded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ascii_tables.h"
#include "clean_layout.h"
#include "html_elements.h"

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
    character_reference,
    named_character_reference,
    numeric_character_reference,
    hexadecimal_character_reference_start,
    hexadecimal_character_reference,
    decimal_character_reference,
};

// Which kept value an attribute's value goes to.
enum class KeptAttribute : uint8_t { none, href, alt, start };

struct CleanTokenizer {
    CleanLayout* layout = nullptr;
    TokenState state = TokenState::data;

    // The tag being read: its name, lower-cased, as far as a known element's
    // name can reach, and the values kept for the layout.
    TagToken tag;
    PackedName name;
    // The attribute being read: its name, lower-cased and packed as far as
    // a kept one's can reach, and its length.
    uint64_t attribute = 0;
    size_t attribute_size = 0;
    KeptText* value = nullptr;  // where its value goes, when it is kept
    // The attributes the layout needs of this tag's element.
    bool wants_href = false;
    bool wants_alt = false;
    bool wants_start = false;

    // Raw text, RCDATA and script data end at the end tag of the element
    // that began them; `end_matched` characters of its name have been
    // read after "</" so far (the temporary buffer of HTML's tokenizer).
    const ElementEntry* raw_element = nullptr;
    size_t end_matched = 0;
    // Those characters as written, for the text they are when no end tag
    // follows.
    char end_text[kLongestElementName] = {};
    // A character reference: the state it began in, the name read so far
    // (the longest name of HTML's list fits), or the value of the digits
    // and the 'x' or 'X' before hexadecimal ones.
    TokenState return_state = TokenState::data;
    char reference[kLongestReferenceName] = {};
    size_t reference_size = 0;
    uint32_t reference_value = 0;
    char reference_x = 'x';
    // The characters read of "--" or "[CDATA[" after "<!".
    size_t declaration_matched = 0;
    bool declaration_is_cdata = false;

    // The content of template and svg is read but never shown; `hidden`
    // is the outermost such element open, `hidden_depth` counts it and its
    // namesakes nested in it.
    const ElementEntry* hidden = nullptr;
    size_t hidden_depth = 0;
};

void start_tokenizer(CleanTokenizer& tokenizer, CleanLayout& layout);
// Reads the bytes as the next part of the file.
void tokenize(CleanTokenizer& tokenizer, const unsigned char* begin, const unsigned char* end);
// The end of the file: a tag, a comment or a script still open is dropped,
// as a browser drops it.
void finish_tokenizer(CleanTokenizer& tokenizer);
