// HTML's character reference states, shared by text, RCDATA and attribute
// values: `&name;`, `&#digits;` and `&#xhex;` as HTML reads them.  The
// tokenizer enters them at an '&' with the state to return to.
#pragma once

#include <cstddef>

#include "clean_tokenizer.h"

// Reads on in a character reference state; returns where it stopped.
const unsigned char* step_character_reference(CleanTokenizer& t, const unsigned char* p, const unsigned char* end);
// The end of the file inside a reference: what was read is resolved.
void finish_character_reference(CleanTokenizer& t);

// What the reference states hand back: bytes of text, or a character.
// Both go where the state returned to sends them: the layout, or the
// attribute value being kept.
void emit_reference_text(CleanTokenizer& t, const unsigned char* text, size_t size);
void emit_code_point(CleanTokenizer& t, char32_t cp);
