#include "clean_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ascii_tables.h"
#include "html_chars.h"
#include "untag/ascii.h"
#include "untag/line_writer.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

namespace {

// The width of a rule without wrapping, and the most blanks a line is
// indented by (half the line length at most while wrapping).
constexpr int16_t kRuleWidth = 40;
constexpr int16_t kMaxIndent = 40;
constexpr int16_t kNestingIndent = 2;

int16_t
usable_indent(int16_t indent)
{
    int16_t max = effective_line_length();
    int16_t limit = max == 0 ? kMaxIndent : std::min<int16_t>(kMaxIndent, static_cast<int16_t>(max / 2));
    return std::min(indent, limit);
}

void
write_blanks(int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        emit_char(' ');
}

// --- Lines -----------------------------------------------------------------

void
owe_break(CleanLayout& l, Break wanted)
{
    if (wanted > l.owed)
        l.owed = wanted;
    l.owe_blank = false;
    l.owed_delimiters = 0;
}

// A <br>, or a line end in preformatted text: ends the line, or when the
// line is empty already, makes it an empty line.
void
owe_line_end(CleanLayout& l)
{
    owe_break(l, l.owed == Break::none && !l.at_line_start ? Break::line : Break::paragraph);
}

// Pays the line breaks owed and begins the line, so that text can follow:
// no file begins with an empty line, and no two empty lines follow each
// other.
void
pay_owed_breaks(CleanLayout& l)
{
    if (l.wrote_text && l.owed != Break::none) {
        if (!l.at_line_start) {
            emit_char(kLf);
            l.at_line_start = true;
            l.last_line_empty = false;
        }
        if (l.owed == Break::paragraph && !l.last_line_empty) {
            emit_char(kLf);
            l.last_line_empty = true;
        }
    }
    l.owed = Break::none;
    if (l.at_line_start) {
        int16_t indent = usable_indent(l.marker_size > 0 ? l.marker_at : l.indent);
        line_writer.indent = usable_indent(l.indent);
        write_blanks(indent);
        if (l.marker_size > 0) {
            emit_line_text(reinterpret_cast<const unsigned char*>(l.marker), l.marker_size);
            l.marker_size = 0;
        }
        l.owe_blank = false;
    } else if (l.owe_blank) {
        emit_char(' ');
    }
    l.owe_blank = false;
    l.at_line_start = false;
    l.last_line_empty = false;
    l.wrote_text = true;
    l.cell_is_empty = false;
}

// Begins the text: the breaks owed, then the delimiters owed between
// table cells, which take the place of a blank.
void
begin_line_text(CleanLayout& l)
{
    if (l.owed_delimiters > 0)
        l.owe_blank = false;
    pay_owed_breaks(l);
    const unsigned char delimiter = run_options.table_delimiter;
    for (; l.owed_delimiters > 0; --l.owed_delimiters)
        emit_line_text(&delimiter, 1);
}

// The commonest case first: more text on a line that has some, with no
// break owed.
inline void
begin_text(CleanLayout& l)
{
    if (l.owed != Break::none || l.at_line_start || l.owed_delimiters > 0) [[unlikely]] {
        begin_line_text(l);
        return;
    }
    if (l.owe_blank) {
        const unsigned char blank = ' ';
        emit_line_text(&blank, 1);
        l.owe_blank = false;
    }
    l.cell_is_empty = false;
}

// Words, with single blanks between them and none at either end.
void
put_words(CleanLayout& l, const unsigned char* text, size_t size)
{
    begin_text(l);
    emit_line_text(text, size);
}

// How text is read: printable ASCII, white space, control characters,
// which are never shown, and the bytes from 0x80 up, which are UTF-8 (or,
// where they are not, Windows-1252).
enum class TextByte : uint8_t { word, space, dropped, high };

constexpr std::array<TextByte, 256>
make_text_bytes()
{
    std::array<TextByte, 256> table{};
    for (int ch = 0; ch < 0x20; ++ch)
        table[ch] = TextByte::dropped;
    for (int ch = 0; ch <= ' '; ++ch) {
        if (is_html_space(static_cast<unsigned char>(ch)))
            table[ch] = TextByte::space;
    }
    table[0x7F] = TextByte::dropped;
    for (int ch = 0x80; ch < 0x100; ++ch)
        table[ch] = TextByte::high;
    return table;
}

constexpr std::array<TextByte, 256> kTextBytes = make_text_bytes();

constexpr bool
is_word_byte(unsigned char ch)
{
    return kTextBytes[ch] == TextByte::word;
}

// The end of the words from `text` on, with single blanks between them: a
// blank belongs to them only when a word byte follows it.  `text` is a
// word byte.
const unsigned char*
end_of_words(const unsigned char* text, const unsigned char* end)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time, each with the byte after it.
    const __m128i above_blank = _mm_set1_epi8(0x21);
    const __m128i below_delete = _mm_set1_epi8(0x7E);
    const __m128i blank = _mm_set1_epi8(' ');
    auto word_bytes = [&](__m128i bytes) {
        __m128i printable = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, above_blank), bytes),
                                          _mm_cmpeq_epi8(_mm_min_epu8(bytes, below_delete), bytes));
        return static_cast<unsigned>(_mm_movemask_epi8(printable));
    };
    while (end - text > 16) {
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 1));
        unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, blank)));
        unsigned stops = ~(word_bytes(here) | (blanks & word_bytes(next))) & 0xFFFF;
        if (stops != 0)
            return text + __builtin_ctz(stops);
        text += 16;
    }
#endif
    for (;;) {
        while (text < end && is_word_byte(*text))
            ++text;
        if (end - text < 2 || text[0] != ' ' || !is_word_byte(text[1]))
            return text;
        text += 2;
    }
}

// The end of the run of printable ASCII and TABs from `text` on, which
// preformatted text writes as it stands.
const unsigned char*
end_of_plain_text(const unsigned char* text, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i from_blank = _mm_set1_epi8(' ');
    const __m128i to_tilde = _mm_set1_epi8(0x7E);
    const __m128i tab = _mm_set1_epi8('\t');
    for (; end - text >= 16; text += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        __m128i plain = _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, from_blank), bytes),
                                                   _mm_cmpeq_epi8(_mm_min_epu8(bytes, to_tilde), bytes)),
                                     _mm_cmpeq_epi8(bytes, tab));
        unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFF;
        if (stops != 0)
            return text + __builtin_ctz(stops);
    }
#endif
    while (text < end && (kTextBytes[*text] == TextByte::word || *text == ' ' || *text == '\t'))
        ++text;
    return text;
}

// White space: one blank between words, or in preformatted text a blank,
// a TAB or a line end as it stands.
void
place_white_space(CleanLayout& l, unsigned char ch)
{
    if (l.preformatted == 0) {
        if (!l.at_line_start && l.owed == Break::none && !l.cell_is_empty)
            l.owe_blank = true;
        return;
    }
    if (ch == '\n' || ch == '\r') {
        if (!l.skip_newline)
            owe_line_end(l);
        l.skip_newline = false;
        return;
    }
    l.skip_newline = false;
    unsigned char written = ch == '\t' ? ch : static_cast<unsigned char>(' ');
    begin_text(l);
    emit_line_text(&written, 1);
}

// One character, as its ASCII text.
void
place_char(CleanLayout& l, char32_t cp)
{
    AsciiText ascii = ascii_text(cp);
    if (ascii.text.empty())
        return;
    if (ascii.hard_blank) {
        l.skip_newline = false;
        const unsigned char blank = ' ';
        put_words(l, &blank, 1);
        return;
    }
    unsigned char first = static_cast<unsigned char>(ascii.text.front());
    if (ascii.text.size() == 1 && kTextBytes[first] == TextByte::space) {
        place_white_space(l, first);
        return;
    }
    l.skip_newline = false;
    put_words(l, reinterpret_cast<const unsigned char*>(ascii.text.data()), ascii.text.size());
}

void
place_decoded(CleanLayout& l, const char32_t* chars, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        place_char(l, chars[i]);
}

// Bytes from 0x80 up, and any byte while the decoder holds the start of a
// sequence; returns where the plain bytes begin again.  The ASCII texts of
// the characters are gathered and written as one run of words, up to a
// character that is white space or gives a blank that does not collapse.
const unsigned char*
put_encoded_text(CleanLayout& l, const unsigned char* text, const unsigned char* end)
{
    unsigned char words[256];
    size_t gathered = 0;
    char32_t chars[kUtf8MostChars];
    while (text < end && (*text >= 0x80 || utf8_holding(l.decoder))) {
        size_t count;
        size_t taken = utf8_holding(l.decoder) ? 0 : whole_utf8_sequence(text, end, chars[0]);
        if (taken > 0) {
            text += taken;
            count = 1;
        } else {
            count = decode_utf8_byte(l.decoder, *text++, chars);
        }
        for (size_t i = 0; i < count; ++i) {
            AsciiText ascii = ascii_text(chars[i]);
            bool plain = !ascii.hard_blank && !ascii.text.empty() &&
                         kTextBytes[static_cast<unsigned char>(ascii.text.front())] != TextByte::space;
            if (plain && gathered + ascii.text.size() <= sizeof words) {
                for (char ch : ascii.text)
                    words[gathered++] = static_cast<unsigned char>(ch);
                continue;
            }
            if (gathered > 0) {
                l.skip_newline = false;
                put_words(l, words, gathered);
                gathered = 0;
            }
            place_char(l, chars[i]);
        }
    }
    if (gathered > 0) {
        l.skip_newline = false;
        put_words(l, words, gathered);
    }
    return text;
}

// Text: outside preformatted text, white space between words collapses
// into one blank, which no line begins or ends with, and runs of words
// with single blanks between them go out whole; preformatted text keeps
// its blanks and TABs, and its line ends end lines.
void
put_text(CleanLayout& l, const unsigned char* text, size_t size)
{
    const unsigned char* end = text + size;
    while (text < end) {
        if (utf8_holding(l.decoder)) [[unlikely]] {
            text = put_encoded_text(l, text, end);
            continue;
        }
        switch (kTextBytes[*text]) {
        case TextByte::space:
            place_white_space(l, *text++);
            break;
        case TextByte::dropped:
            ++text;
            break;
        case TextByte::high:
            text = put_encoded_text(l, text, end);
            break;
        case TextByte::word: {
            l.skip_newline = false;
            const unsigned char* run = text;
            text = l.preformatted > 0 ? end_of_plain_text(text, end) : end_of_words(text, end);
            put_words(l, run, static_cast<size_t>(text - run));
            break;
        }
        }
    }
}

// --- Boxes -----------------------------------------------------------------

LayoutFrame*
innermost_frame(CleanLayout& l)
{
    if (l.frames_past_limit > 0 || l.frame_count == 0)
        return nullptr;
    return &l.frames[l.frame_count - 1];
}

bool
is_list(Action kind)
{
    return kind == Action::unordered_list || kind == Action::ordered_list;
}

bool
in_list(const CleanLayout& l)
{
    for (size_t i = l.frame_count; i-- > 0;) {
        if (is_list(l.frames[i].kind) || l.frames[i].kind == Action::definition_list)
            return true;
    }
    return false;
}

int16_t
content_indent(const CleanLayout& l)
{
    return l.frame_count == 0 ? 0 : l.frames[l.frame_count - 1].indent;
}

void
push_frame(CleanLayout& l, Action kind, int16_t indent)
{
    if (l.frame_count == CleanLayout::kMaxFrames || l.frames_past_limit > 0) {
        ++l.frames_past_limit;
        return;
    }
    LayoutFrame& frame = l.frames[l.frame_count++];
    frame = LayoutFrame{};
    frame.kind = kind;
    frame.indent = std::min(indent, kMaxIndent);
    frame.marker_at = frame.indent;
    l.indent = frame.indent;
}

// Closes the innermost open box of `kind`, and every box inside it; a
// closing tag with no such box open closes nothing.
void
pop_frame(CleanLayout& l, Action kind)
{
    if (l.frames_past_limit > 0) {
        --l.frames_past_limit;
        return;
    }
    for (size_t i = l.frame_count; i-- > 0;) {
        if (l.frames[i].kind == kind) {
            l.frame_count = i;
            l.indent = content_indent(l);
            l.marker_size = 0;
            return;
        }
    }
}

void
start_list(CleanLayout& l, const TagToken& tag, Action kind)
{
    LayoutFrame* outer = innermost_frame(l);
    int16_t indent = outer != nullptr && is_list(outer->kind) ? static_cast<int16_t>(outer->marker_at + kNestingIndent)
                                                              : content_indent(l);
    push_frame(l, kind, indent);
    LayoutFrame* list = innermost_frame(l);
    if (list != nullptr && kind == Action::ordered_list && tag.value.present) {
        long number = 0;
        bool negative = false;
        std::string_view text = tag.value.view();
        size_t at = 0;
        while (at < text.size() && is_html_space(static_cast<unsigned char>(text[at])))
            ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        bool digits = false;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            number = std::min(number * 10 + (text[at] - '0'), 1000000000L);
            digits = true;
        }
        if (digits)
            list->next_number = static_cast<int32_t>(negative ? -number : number);
    }
}

// An item's marker waits for its first text, so that a block inside the
// item does not part the marker from it.
void
start_list_item(CleanLayout& l)
{
    owe_break(l, Break::line);
    LayoutFrame* list = innermost_frame(l);
    int written;
    if (list != nullptr && list->kind == Action::ordered_list)
        written = std::snprintf(l.marker, sizeof l.marker, "%d. ", static_cast<int>(list->next_number++));
    else
        written = std::snprintf(l.marker, sizeof l.marker, "* ");
    l.marker_size = static_cast<size_t>(std::max(written, 0));
    l.marker_at = list != nullptr ? list->marker_at : content_indent(l);
    l.indent = std::min<int16_t>(static_cast<int16_t>(l.marker_at + l.marker_size), kMaxIndent);
    if (list != nullptr)
        list->indent = l.indent;
}

void
start_definition(CleanLayout& l)
{
    LayoutFrame* frame = innermost_frame(l);
    if (frame != nullptr && frame->kind == Action::definition)
        pop_frame(l, Action::definition);
    push_frame(l, Action::definition, static_cast<int16_t>(content_indent(l) + kNestingIndent));
}

void
end_definition_term(CleanLayout& l)
{
    LayoutFrame* frame = innermost_frame(l);
    if (frame != nullptr && frame->kind == Action::definition)
        pop_frame(l, Action::definition);
}

void
write_rule(CleanLayout& l)
{
    int16_t max = effective_line_length();
    int16_t width = static_cast<int16_t>((max == 0 ? kRuleWidth : max) - usable_indent(l.indent));
    if (width < 3)
        width = 3;
    owe_break(l, Break::paragraph);
    begin_text(l);
    for (int16_t i = 0; i < width; ++i)
        emit_char('-');
    owe_break(l, Break::paragraph);
}

// The alt text of an image, in square brackets, its white space collapsed.
void
write_image(CleanLayout& l, const TagToken& tag)
{
    std::string_view alt = tag.value.view();
    while (!alt.empty() && is_html_space(static_cast<unsigned char>(alt.front())))
        alt.remove_prefix(1);
    while (!alt.empty() && is_html_space(static_cast<unsigned char>(alt.back())))
        alt.remove_suffix(1);
    if (alt.empty())
        return;
    unsigned char text[kKeptTextLimit + 2];
    text[0] = '[';
    std::memcpy(text + 1, alt.data(), alt.size());
    text[alt.size() + 1] = ']';
    put_text(l, text, alt.size() + 2);
    end_held_sequence(l);
}

// --- Links -----------------------------------------------------------------

bool
has_remote_scheme(std::string_view target)
{
    constexpr std::string_view kSchemes[] = {"http:", "https:", "ftp:", "mailto:"};
    for (std::string_view scheme : kSchemes) {
        if (target.size() < scheme.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size(); ++i)
            same = same && lower_ascii(target[i]) == scheme[i];
        if (same)
            return true;
    }
    return false;
}

// A byte of a link's target as it is written: the bytes that are not
// printable ASCII (a UTF-8 character's), a blank and the angle brackets
// around the target are written %XX, as a browser shows them in a URL.
void
keep_target_byte(KeptText& target, unsigned char ch)
{
    static const char kHex[] = "0123456789ABCDEF";
    if (ch > ' ' && ch < 0x7F && ch != '<' && ch != '>') {
        keep_byte(target, ch);
        return;
    }
    if (target.size + 3 > kKeptTextLimit)
        return;
    keep_byte(target, '%');
    keep_byte(target, static_cast<unsigned char>(kHex[ch >> 4]));
    keep_byte(target, static_cast<unsigned char>(kHex[ch & 15]));
}

// A link's target as a browser reads it: without the blanks and control
// characters around it, and without TAB and line ends inside it.
void
take_link_target(CleanLayout& l, const KeptText& href)
{
    std::string_view target = href.view();
    while (!target.empty() && static_cast<unsigned char>(target.front()) <= ' ')
        target.remove_prefix(1);
    while (!target.empty() && static_cast<unsigned char>(target.back()) <= ' ')
        target.remove_suffix(1);
    clear_kept(l.link_target);
    if (!has_remote_scheme(target))
        return;
    l.link_target.present = true;
    for (char ch : target) {
        if (ch != '\t' && ch != '\n' && ch != '\r')
            keep_target_byte(l.link_target, static_cast<unsigned char>(ch));
    }
    l.in_link = true;
}

void
end_link(CleanLayout& l)
{
    if (!l.in_link)
        return;
    l.in_link = false;
    if (!l.at_line_start)
        l.owe_blank = true;
    unsigned char text[kKeptTextLimit + 2];
    text[0] = '<';
    std::memcpy(text + 1, l.link_target.text, l.link_target.size);
    text[l.link_target.size + 1] = '>';
    put_words(l, text, l.link_target.size + 2);
}

// --- Tables ----------------------------------------------------------------

// The delimiter goes between two cells of a row: not before its first,
// and not between a cell and the first cell of a table nested at its start.
// It waits for the next cell's text, and is dropped when a block inside the
// cell begins a line first (a cell that begins with a heading or a list):
// no line ends with a lone delimiter.
void
start_cell(CleanLayout& l)
{
    if (l.tables == 0)
        return;
    if (l.row_has_cell && !l.cell_is_empty)
        ++l.owed_delimiters;
    l.row_has_cell = true;
    l.cell_is_empty = true;
    l.owe_blank = false;
}

void
start_row(CleanLayout& l)
{
    if (l.tables == 1) {
        owe_break(l, Break::line);
        l.row_has_cell = false;
        l.owed_delimiters = 0;
    }
}

// --- The title -------------------------------------------------------------

void
write_title(CleanLayout& l)
{
    l.in_title = false;
    if (l.title_written)
        return;
    l.title_written = true;
    owe_break(l, Break::paragraph);
    put_text(l, reinterpret_cast<const unsigned char*>(l.title.text), l.title.size);
    end_held_sequence(l);
    owe_break(l, Break::paragraph);
}

// --- Tags --------------------------------------------------------------------

// The break a block's start or end brings; a list inside a list is not
// set apart.
void
break_for_block(CleanLayout& l, const ElementEntry& element)
{
    if (element.display == Display::inline_box)
        return;
    bool nested_list = (is_list(element.action) || element.action == Action::definition_list) && in_list(l);
    owe_break(l, element.display == Display::separated && !nested_list ? Break::paragraph : Break::line);
}

void
start_element(CleanLayout& l, const TagToken& tag)
{
    const ElementEntry& element = *tag.element;
    if (element.action == Action::table && l.tables > 0) {
        ++l.tables;
        if (!l.at_line_start)
            l.owe_blank = true;
        return;
    }
    break_for_block(l, element);
    switch (element.action) {
    case Action::title:
        clear_kept(l.title);
        l.in_title = true;
        break;
    case Action::unordered_list:
    case Action::ordered_list:
        start_list(l, tag, element.action);
        break;
    case Action::list_item:
        start_list_item(l);
        break;
    case Action::definition_list:
        push_frame(l, Action::definition_list, content_indent(l));
        break;
    case Action::definition_term:
        end_definition_term(l);
        break;
    case Action::definition:
        start_definition(l);
        break;
    case Action::quotation:
        push_frame(l, Action::quotation, static_cast<int16_t>(content_indent(l) + kNestingIndent));
        break;
    case Action::preformatted:
        ++l.preformatted;
        // HTML drops a line end right after <pre>, <listing> and
        // <textarea>; after <xmp> and <plaintext> it is text.
        l.skip_newline = element.content == ContentModel::markup || element.content == ContentModel::rcdata;
        break;
    case Action::rule:
        write_rule(l);
        break;
    case Action::line_break:
        owe_line_end(l);
        break;
    case Action::image:
        write_image(l, tag);
        break;
    case Action::link:
        end_link(l);
        if (run_options.keep_urls && tag.value.present)
            take_link_target(l, tag.value);
        break;
    case Action::table:
        l.tables = 1;
        l.row_has_cell = false;
        break;
    case Action::row:
        start_row(l);
        break;
    case Action::cell:
        start_cell(l);
        break;
    case Action::none:
        break;
    }
}

void
end_element(CleanLayout& l, const TagToken& tag)
{
    const ElementEntry& element = *tag.element;
    if (element.action == Action::table && l.tables > 1) {
        --l.tables;
        if (!l.at_line_start)
            l.owe_blank = true;
        return;
    }
    switch (element.action) {
    case Action::title:
        if (l.in_title)
            write_title(l);
        return;
    case Action::unordered_list:
    case Action::ordered_list:
    case Action::definition_list:
    case Action::quotation:
        pop_frame(l, element.action);
        break;
    case Action::definition:
        pop_frame(l, Action::definition);
        break;
    case Action::preformatted:
        if (l.preformatted > 0)
            --l.preformatted;
        break;
    case Action::link:
        end_link(l);
        break;
    case Action::cell:
        l.cell_is_empty = false;
        break;
    case Action::table:
        if (l.tables == 0)
            return;
        l.tables = 0;
        l.owed_delimiters = 0;
        l.row_has_cell = false;
        break;
    default:
        break;
    }
    break_for_block(l, element);
}

}  // namespace

void
layout_text(CleanLayout& l, const unsigned char* text, size_t size)
{
    if (l.in_title) {
        keep_bytes(l.title, text, size);
        return;
    }
    put_text(l, text, size);
}

void
layout_char(CleanLayout& l, char32_t cp)
{
    if (l.in_title) {
        unsigned char bytes[4];
        keep_bytes(l.title, bytes, encode_utf8(cp, bytes));
        return;
    }
    if (utf8_holding(l.decoder))
        end_held_sequence(l);
    place_char(l, cp);
}

void
end_held_sequence(CleanLayout& l)
{
    char32_t chars[kUtf8MostChars];
    size_t count = finish_utf8(l.decoder, chars);
    place_decoded(l, chars, count);
}

void
layout_tag(CleanLayout& l, const TagToken& tag)
{
    if (utf8_holding(l.decoder)) [[unlikely]]
        end_held_sequence(l);
    // Only a line end right after <pre> is dropped.
    l.skip_newline = false;
    // A tag that places nothing: one the table does not know, or inline
    // text such as <span>.
    const ElementEntry* element = tag.element;
    if (element == nullptr || (element->display == Display::inline_box && element->action == Action::none))
        return;
    if (tag.closing)
        end_element(l, tag);
    else
        start_element(l, tag);
}

void
finish_layout(CleanLayout& l)
{
    end_held_sequence(l);
    if (l.in_title)
        write_title(l);
    end_link(l);
    if (l.wrote_text && !l.at_line_start)
        emit_char(kLf);
    l.at_line_start = true;
    line_writer.indent = 0;
}
