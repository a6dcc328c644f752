/*
 * Reads an HTML page as a state machine and hands its text and tags to the layout, dropping
 * comments, scripts and hidden content. tokenize takes one buffer after another and calls step
 * until the bytes are used up; whatever a state has half read stays in the CleanTokenizer, so a
 * tag may be cut at a buffer's end. Text leaves through emit_text, code points through
 * emit_code_point and tags through emit_tag, which also picks the state for the content that
 * follows. While `hidden` is set, none of these reach the layout. start_tokenizer comes first and
 * finish_tokenizer last, since that one settles an unfinished '<' and ends the layout.
 */
#include "clean_tokenizer.h"

#include "character_reference.h"
#include "find_byte.h"
#include "html_chars.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "untag/ascii.h"
#include "untag/run_state.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using S = TokenState;

// The bytes that end a run inside a tag, by the state that reads it.
enum TagByte : uint8_t {
    // Each kind is a bit of its own, so a set of stops is an OR of kinds and one AND with the
    // byte's table entry tells whether it ends the run.
    kSpaceByte = 1,
    kSlashByte = 2,
    kGreaterByte = 4,
    kEqualsByte = 8,
    kAmpersandByte = 16,
};

constexpr std::array<uint8_t, 256>
make_tag_bytes()
{
    std::array<uint8_t, 256> table{};
    // HTML's white space lies at or below the blank, so the loop needs to go no further.
    for (int ch = 0; ch <= ' '; ++ch) {
        if (is_html_space(static_cast<unsigned char>(ch)))
            table[ch] = kSpaceByte;
    }
    table['/'] = kSlashByte;
    table['>'] = kGreaterByte;
    table['='] = kEqualsByte;
    table['&'] = kAmpersandByte;
    return table;
}

constexpr std::array<uint8_t, 256> kTagBytes = make_tag_bytes();

// The slash ends a tag's name and an attribute's, but not an unquoted value: in href=a/b the value
// is "a/b".
constexpr uint8_t kEndsTagName = kSpaceByte | kSlashByte | kGreaterByte;
constexpr uint8_t kEndsAttributeName = kEndsTagName | kEqualsByte;
constexpr uint8_t kEndsUnquotedValue = kSpaceByte | kGreaterByte;

// The first byte from `p` on of the kinds in `kStops`, or `end`.  The
// vector compares take every byte up to the blank for white space; a
// control character found so is looked at again one byte at a time.
template <uint8_t kStops>
const unsigned char*
skip_to(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    auto hits = [](__m128i bytes, char ch) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(ch)); };
    // A load reads 16 bytes, so the vector loop runs only while that many are left; the byte loop
    // below takes the rest.
    for (; end - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i found = _mm_setzero_si128();
        // The unsigned minimum of a byte and 0x20 equals the byte only when it is at most 0x20: a
        // tab (0x09) stays 0x09 and is a hit, 'a' (0x61) becomes 0x20 and is not. Bytes from 0x80
        // up count as large here and are no hits.
        if constexpr ((kStops & kSpaceByte) != 0)
            found = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        if constexpr ((kStops & kSlashByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '/'));
        if constexpr ((kStops & kGreaterByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '>'));
        if constexpr ((kStops & kEqualsByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '='));
        if constexpr ((kStops & kAmpersandByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '&'));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        if (mask != 0) {
            // Bit i of the mask stands for byte i, so the lowest set bit is the first hit. The
            // count of trailing zeros is undefined for 0, hence the test before it.
            p += __builtin_ctz(mask);
            if ((kTagBytes[*p] & kStops) != 0)
                return p;
            // The hit was a control character such as 0x01, which is not white space. The byte
            // loop goes on from it, so the real stop is still found.
            break;
        }
    }
#endif
    // The table decides here, so the result is the same with and without the vector code.
    while (p < end && (kTagBytes[*p] & kStops) == 0)
        ++p;
    return p;
}

// Eight bytes with 'A' to 'Z' made 'a' to 'z', all at once.
constexpr uint64_t
lower_packed(uint64_t bytes)
{
    // Each byte gets two sums whose high bit tells whether it is at least 'A' and whether it is
    // past 'Z'; only an upper-case letter has one set and the other clear. 'A' (0x41) gives 0x80
    // and 0x66, '[' (0x5B) gives 0x9A and 0x80. The high bit shifted right by 2 is 0x20, the
    // difference between the cases.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = kOnes * 0x80;
    // With the high bit off, a sum is at most 0x7F + 0x3F = 0xBE, so no byte carries into its
    // neighbour. The `~bytes` below then leaves out non-ASCII bytes: 0xC1 would otherwise pass for
    // 'A'.
    uint64_t low_seven = bytes & ~kHigh;
    uint64_t from_a = low_seven + kOnes * (0x80 - 'A');
    uint64_t past_z = low_seven + kOnes * (0x80 - 'Z' - 1);
    uint64_t upper = (from_a ^ past_z) & ~bytes & kHigh;
    return bytes | (upper >> 2);
}
// Checks the edges at compile time: 'A' and 'Z' change, while '@', '[', 'a', 'z' and the two bytes
// that are 'A' and 'Z' plus 0x80 do not.
static_assert(lower_packed(0x5A41405B7A61C1DAULL) == 0x7A61405B7A61C1DAULL);

// The first `size` bytes, at most 8, packed into a word as pack_name does,
// lower-cased.  `readable` bytes from `bytes` on may be read.
inline uint64_t
load_packed(const unsigned char* bytes, size_t size, size_t readable)
{
    uint64_t packed = 0;
    // One load of 8 bytes may take in bytes after the name, so it needs 8 readable ones, and
    // little-endian order puts the first byte lowest, as the packed form wants.
    if (std::endian::native == std::endian::little && readable >= 8) {
        std::memcpy(&packed, bytes, 8);
        // Clears what was read past the name: for size 3 the mask is 0xFFFFFF. A size of 8 must
        // skip this, as a shift by 64 is undefined.
        if (size < 8)
            packed &= (uint64_t{1} << (8 * size)) - 1;
    } else {
        // Goes from the last byte to the first, so that the first ends up lowest: "br" gives 0x72,
        // then 0x7262.
        for (size_t i = size; i-- > 0;)
            packed = packed << 8 | bytes[i];
    }
    return lower_packed(packed);
}

// The bytes after a '<' that make it markup; after any other, the tag
// open state gives the '<' back as text.
constexpr bool
starts_markup(unsigned char ch)
{
    return is_ascii_alpha(ch) || ch == '/' || ch == '!' || ch == '?';
}

// Plain bytes with no terminating zero, so that sizeof is the number of characters to place.
const unsigned char kLessThan[] = {'<'};
const unsigned char kEndTagStart[] = {'<', '/'};

void
emit_text(CleanTokenizer& t, const unsigned char* text, size_t size)
{
    // Every run of text passes this test on its way to the layout, so callers need not ask whether
    // a template or svg hides it.
    if (t.hidden == nullptr && size > 0)
        layout_text(*t.layout, text, size);
}

bool
hidden_in_svg(const CleanTokenizer& t)
{
    // True only when the hidden element is foreign content; inside a template it is false, and the
    // rules for raw text and self-closing tags differ between the two.
    return t.hidden != nullptr && t.hidden->content == ContentModel::foreign;
}

// --- The tag being read -----------------------------------------------------

void
begin_tag(CleanTokenizer& t, bool closing)
{
    // Everything a tag gathers is reset here, before its first letter. The name must start from
    // zero because append_name ORs bytes into it, and the kept values must be cleared or a tag
    // would show the attributes of the one before.
    t.tag.element = nullptr;
    t.wants_href = false;
    t.wants_alt = false;
    t.wants_start = false;
    t.tag.closing = closing;
    t.tag.self_closing = false;
    clear_kept(t.tag.href);
    clear_kept(t.tag.alt);
    clear_kept(t.tag.start);
    t.name = PackedName{};
    t.value = nullptr;
}

// Past 16 bytes a name is only counted: it names no element.
void
append_name(CleanTokenizer& t, const unsigned char* bytes, const unsigned char* end, const unsigned char* limit)
{
    size_t size = static_cast<size_t>(end - bytes);
    // The whole name so far lies in this buffer, the usual case, and is loaded a word at a time.
    // When it is longer than 8 bytes, at least that many are readable, so `readable - 8` cannot
    // wrap.
    if (t.name.size == 0 && size <= 16) {
        size_t readable = static_cast<size_t>(limit - bytes);
        t.name.low = load_packed(bytes, std::min<size_t>(size, 8), readable);
        if (size > 8)
            t.name.high = load_packed(bytes + 8, size - 8, readable - 8);
        t.name.size = size;
        return;
    }
    // The name was begun in an earlier buffer, or is too long. Its bytes go on at the place the
    // last ones ended: with "scr" read before, the 'i' of "ipt" is shifted by 24 bits into `low`.
    size_t at = t.name.size;
    for (const unsigned char* p = bytes; p < end && at < 16; ++p, ++at) {
        uint64_t byte = lower_ascii(*p);
        if (at < 8)
            t.name.low |= byte << (8 * at);
        else
            t.name.high |= byte << (8 * (at - 8));
    }
    // The size counts every byte, also those not stored, so that a longer name is never taken for
    // its first 16 bytes.
    t.name.size += static_cast<size_t>(end - bytes);
}

// The tag's name is complete: its element decides which attributes are
// kept.
void
name_element(CleanTokenizer& t, const ElementEntry* element)
{
    t.tag.element = element;
    // An end tag and an unknown element count as having no action, so all three wishes are false
    // and their attributes are read past without being kept.
    Action action = element != nullptr && !t.tag.closing ? element->action : Action::none;
    t.wants_href = action == Action::link && run_options.keep_urls;
    t.wants_alt = action == Action::image;
    t.wants_start = action == Action::ordered_list;
}

void
begin_attribute(CleanTokenizer& t)
{
    // append_attribute_name ORs into the word, so it must begin at zero. With `value` null,
    // nothing is kept until end_attribute_name finds the name to be a wanted one.
    t.attribute = 0;
    t.attribute_size = 0;
    t.value = nullptr;
}

// Past 8 bytes a name is only counted: it names no kept attribute.
void
append_attribute_name(CleanTokenizer& t, const unsigned char* bytes, const unsigned char* end,
                      const unsigned char* limit)
{
    // Works as append_name does, with one word in place of two: a name within one buffer is loaded
    // at once, one cut by a buffer's end is put together byte by byte.
    size_t size = static_cast<size_t>(end - bytes);
    if (t.attribute_size == 0 && size <= 8) {
        t.attribute = load_packed(bytes, size, static_cast<size_t>(limit - bytes));
        t.attribute_size = size;
        return;
    }
    size_t at = t.attribute_size;
    for (const unsigned char* p = bytes; p < end && at < 8; ++p, ++at)
        t.attribute |= uint64_t{lower_ascii(*p)} << (8 * at);
    t.attribute_size += static_cast<size_t>(end - bytes);
}

constexpr uint64_t
packed_attribute(std::string_view name)
{
    // The names compared have at most 8 bytes, so the low word holds each whole and a comparison
    // is one of integers.
    return pack_name(name).low;
}

// Decides where the value of the attribute just named goes.  The first of
// two attributes of one name counts, as in HTML.
void
end_attribute_name(CleanTokenizer& t)
{
    // Runs once for each attribute name, before its value is read. A name that is not wanted
    // leaves `value` null, and keep_value then drops the bytes.
    KeptText* kept = nullptr;
    if (t.attribute_size > 8)
        kept = nullptr;
    else if (t.wants_href && t.attribute == packed_attribute("href"))
        kept = &t.tag.href;
    else if (t.wants_alt && t.attribute == packed_attribute("alt"))
        kept = &t.tag.alt;
    else if (t.wants_start && t.attribute == packed_attribute("start"))
        kept = &t.tag.start;
    // In <a href=x href=y> the second href finds `present` set and its value goes nowhere, so x
    // stays.
    if (kept == nullptr || kept->present) {
        t.value = nullptr;
        return;
    }
    // Set at the name and not at the value, so an attribute without a value, or with an empty one,
    // is present too and shuts out a later one of its name.
    kept->present = true;
    t.value = kept;
}

void
keep_value(CleanTokenizer& t, const unsigned char* bytes, size_t size)
{
    // A value may come in several pieces, split at buffer ends and around character references,
    // with one call for each.
    if (t.value != nullptr)
        keep_bytes(*t.value, bytes, size);
}

// The content that follows a start tag of `element`.
void
enter_content(CleanTokenizer& t, const ElementEntry& element)
{
    // Changes the state only for content that is not read as markup; for the rest the caller's
    // data state stands. `raw_element` is set with it because the raw states compare end tags with
    // that element's name and ask it whether their text is shown.
    switch (element.content) {
    case ContentModel::raw_dropped:
    case ContentModel::raw_shown:
        t.state = S::rawtext;
        break;
    case ContentModel::rcdata:
        t.state = S::rcdata;
        break;
    case ContentModel::script:
        t.state = S::script_data;
        break;
    case ContentModel::plaintext:
        t.state = S::plaintext;
        break;
    case ContentModel::markup:
    case ContentModel::counted:
    case ContentModel::foreign:
        return;
    }
    t.raw_element = &element;
}

// Declared ahead because emit_hidden_tag and emit_tag call each other.
void emit_tag(CleanTokenizer& t);

// A tag inside template or svg content, which is never shown: it only
// counts the hidden element's nesting.  Inside svg, tags are foreign
// content and read no raw text, and one of HTML's own block or phrase
// tags ends the svg, as a browser ends it.
void
emit_hidden_tag(CleanTokenizer& t)
{
    const ElementEntry* element = t.tag.element;
    bool in_svg = hidden_in_svg(t);
    // The hiding is undone before the tag is emitted again, so that emit_tag treats it as any tag
    // outside and does not come back here.
    if (in_svg && !t.tag.closing && element != nullptr && element->leaves_svg) {
        t.hidden = nullptr;
        t.hidden_depth = 0;
        emit_tag(t);
        return;
    }
    // Raw text inside a template must still be read as raw: the string "</template>" in a script
    // there is no end tag and must not lower the depth.
    if (!in_svg && !t.tag.closing && element != nullptr)
        enter_content(t, *element);
    // Only tags of the hiding element itself count. A <div> in a template neither opens nor closes
    // anything here, so unbalanced tags inside cannot end the hiding early.
    if (element != t.hidden)
        return;
    if (!t.tag.closing) {
        // A self-closing <svg/> within svg has no end tag to wait for. In a template the slash is
        // ignored, as HTML ignores it there.
        if (!(in_svg && t.tag.self_closing))
            ++t.hidden_depth;
    } else if (--t.hidden_depth == 0) {
        // The end tag matching the one that began the hiding: for a template in a template the
        // depth goes 1, 2, 1, 0, and text shows again after the second end tag.
        t.hidden = nullptr;
    }
}

void
emit_tag(CleanTokenizer& t)
{
    // Set before anything else, because enter_content may replace it with a raw state; set
    // afterwards, it would undo that.
    t.state = S::data;
    const ElementEntry* element = t.tag.element;
    if (t.hidden != nullptr) {
        emit_hidden_tag(t);
        return;
    }
    if (element == nullptr) {
        layout_passive_tag(*t.layout);
        return;
    }
    if (!t.tag.closing) {
        // Only a start tag hides. An end tag of these elements met while nothing is hidden goes on
        // to the code below like any other end tag.
        if (element->content == ContentModel::counted || element->content == ContentModel::foreign) {
            // A self-closing <svg/> is complete; a template never is.
            if (!(element->content == ContentModel::foreign && t.tag.self_closing)) {
                // The tag just read counts as the first level, and emit_hidden_tag counts on from
                // it.
                t.hidden = element;
                t.hidden_depth = 1;
            }
            // The layout is not told of the element, whose start tag places nothing.
            return;
        }
        // Done for start tags only: the content of a <title> begins after its start tag, while
        // after its end tag the data state stays.
        enter_content(t, *element);
    }
    // HTML reads </br> as <br>.
    if (t.tag.closing && element->action == Action::line_break)
        t.tag.closing = false;
    if (element->display == Display::inline_box && element->action == Action::none)
        layout_passive_tag(*t.layout);
    else
        layout_tag(*t.layout, t.tag);
}

// --- End tags of raw text, RCDATA and script data ----------------------------

void
begin_end_tag_name(CleanTokenizer& t)
{
    // The same count serves two comparisons: with the open element's name for end tags, and with
    // "script" for the double escaped states. Each must start from zero.
    t.end_matched = 0;
}

// Takes one more letter of a possible end tag; false once the letters can
// no longer be the open element's name (the tag is text then).
bool
take_end_tag_letter(CleanTokenizer& t, unsigned char ch)
{
    std::string_view name = t.raw_element->name;
    // The length is tested first, so the name is not indexed past its end and `end_text` never
    // holds more letters than the name has.
    if (t.end_matched >= name.size() || lower_ascii(static_cast<char>(ch)) != name[t.end_matched])
        return false;
    // Kept as written, not lower-cased, so that letters that prove to be text come out in the
    // page's own case.
    t.end_text[t.end_matched++] = static_cast<char>(ch);
    return true;
}

bool
end_tag_is_appropriate(const CleanTokenizer& t)
{
    // Each stored letter has matched, so an equal length means an equal name.
    return t.end_matched == t.raw_element->name.size();
}

// Whether the raw text being read is shown: RCDATA and xmp's raw text are,
// a style's or a script's never.
bool
shows_raw_text(const CleanTokenizer& t)
{
    ContentModel content = t.raw_element->content;
    return content == ContentModel::rcdata || content == ContentModel::raw_shown;
}

// The characters of a possible end tag that turned out to be text.
void
emit_unmatched_end_tag(CleanTokenizer& t)
{
    if (!shows_raw_text(t))
        return;
    // At a '/' followed by no letter, `end_matched` is 0 and only "</" is given back. For "</tix"
    // in a title this gives "</ti", and the 'x' is then read as text.
    emit_text(t, kEndTagStart, sizeof kEndTagStart);
    emit_text(t, reinterpret_cast<const unsigned char*>(t.end_text), t.end_matched);
}

// The step of HTML's "end tag name" states, shared by RCDATA, raw text and
// script data: `text_state` is where the characters go back to when they
// are no end tag.  Returns whether `ch` was used.
bool
step_end_tag_name(CleanTokenizer& t, unsigned char ch, TokenState text_state)
{
    // The name ends only at white space, '/' or '>'. In a title, "</titles>" has all letters
    // matched at the 's', which is none of these and no further letter of the name, so it is all
    // text.
    if (end_tag_is_appropriate(t) && (is_html_space(ch) || ch == '/' || ch == '>')) {
        begin_tag(t, true);
        // The element is known without a search, as the letters matched its name. Attributes on
        // the end tag are read by the usual states and not kept.
        name_element(t, t.raw_element);
        if (ch == '>')
            emit_tag(t);
        else
            t.state = ch == '/' ? S::self_closing_start_tag : S::before_attribute_name;
        return true;
    }
    if (is_ascii_alpha(ch) && take_end_tag_letter(t, ch))
        return true;
    emit_unmatched_end_tag(t);
    // `ch` was not used: it may be a '<' or '&' that the text state has to see.
    t.state = text_state;
    return false;
}

// The name after "<" or "</" in script data, compared with "script".
bool
take_script_letter(CleanTokenizer& t, unsigned char ch)
{
    // Letters are always used up, match or not. The count 7 marks a mismatch and can never come
    // back to 6, so "scripts" and "style" both fail in read_script.
    constexpr std::string_view kScript = "script";
    if (t.end_matched < kScript.size() && lower_ascii(static_cast<char>(ch)) == kScript[t.end_matched]) {
        ++t.end_matched;
        return true;
    }
    // Letters past a mismatch keep the name from being "script".
    t.end_matched = kScript.size() + 1;
    return true;
}

bool
read_script(const CleanTokenizer& t)
{
    // The length of "script"; fewer letters are an unfinished name, and 7 is the mark of a
    // mismatch.
    return t.end_matched == 6;
}

// --- The states ------------------------------------------------------------

const unsigned char* step_in_tag(CleanTokenizer& t, const unsigned char* p, const unsigned char* end);

// Text up to the next '<'.  Start and end tags, the commonest things
// after one, are read on from here, and so is the text after them.
const unsigned char*
step_data(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    for (;;) {
        const unsigned char* lt = find_either_byte(p, end, '<', '&');
        // A '<' before anything but a letter, '/', '!' or '?' is text, and
        // so is the run of text it stands in.
        const unsigned char* text = p;
        // `text` stays at the start of the run, so "1 < 2" goes out in one piece. A '<' that is
        // the buffer's last byte ends the loop, since what follows it is not known yet.
        while (end - lt >= 2 && *lt == '<' && !starts_markup(lt[1]))
            lt = find_either_byte(lt + 1, end, '<', '&');
        emit_text(t, text, static_cast<size_t>(lt - text));
        // `return_state` is set first because it tells emit_reference_text and emit_code_point
        // where the reference's characters belong.
        if (lt < end && *lt == '&') {
            t.return_state = S::data;
            t.state = S::character_reference;
            return lt + 1;
        }
        if (lt == end)
            return end;
        // The '<' ends a UTF-8 sequence it follows, also when what it opens
        // (a comment, a template) places nothing that would end it.
        if (utf8_holding(t.layout->decoder)) [[unlikely]]
            release_held_text(*t.layout);
        // With three bytes, '<', a '/' and the letter after it can be looked at without passing
        // the end. With fewer, the tag open state goes on, if need be in the next buffer.
        if (end - lt < 3) {
            t.state = S::tag_open;
            return lt + 1;
        }
        const unsigned char* name = lt + 1;
        bool closing = *name == '/';
        // Adds 1 for an end tag, to step over its '/'.
        name += closing;
        // A comment, a DOCTYPE, "<?" or "</" before no letter: left to the single-byte states,
        // which start again right after the '<'.
        if (!is_ascii_alpha(*name)) {
            t.state = S::tag_open;
            return lt + 1;
        }
        begin_tag(t, closing);
        // step_in_tag picks its entry by the state, so this must come before the call.
        t.state = S::tag_name;
        p = step_in_tag(t, name, end);
        // Any state but data means that the tag was cut by the buffer's end, stopped at a
        // character reference or opened raw content; the dispatcher takes over. After a plain tag
        // the loop reads on.
        if (t.state != S::data || p == end)
            return p;
    }
}

const unsigned char*
step_tag_open(CleanTokenizer& t, const unsigned char* p)
{
    unsigned char ch = *p;
    if (ch == '!') {
        t.declaration_matched = 0;
        t.state = S::markup_declaration_open;
        return p + 1;
    }
    if (ch == '/') {
        t.state = S::end_tag_open;
        return p + 1;
    }
    if (is_ascii_alpha(ch)) {
        // The letter is not used up, since it is the first byte of the name.
        begin_tag(t, false);
        t.state = S::tag_name;
        return p;
    }
    if (ch == '?') {
        t.state = S::bogus_comment;
        return p;
    }
    // The '<' was text after all. The byte after it is read again as data, where it may itself be
    // a '<' or '&'.
    emit_text(t, kLessThan, 1);
    t.state = S::data;
    return p;
}

const unsigned char*
step_end_tag_open(CleanTokenizer& t, const unsigned char* p)
{
    unsigned char ch = *p;
    if (is_ascii_alpha(ch)) {
        begin_tag(t, true);
        t.state = S::tag_name;
        return p;
    }
    // "</>" vanishes without a trace, as HTML has it; before any other byte but a letter, "</"
    // begins a comment that runs to the next '>'.
    if (ch == '>') {
        t.state = S::data;
        return p + 1;
    }
    t.state = S::bogus_comment;
    return p;
}

// The states inside a tag, from its name to its '>', as one label each:
// a tag goes from one to the next without a return to the dispatcher.
// Entered in any of them; left at the buffer's end, with the state kept,
// or after the tag's '>'.
const unsigned char*
step_in_tag(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    // Declared before the labels, as a goto may not jump past an initialized variable; the states
    // with locals of their own have a block for the same reason.
    unsigned char ch;
    switch (t.state) {
    case S::tag_name:
        goto tag_name;
    case S::before_attribute_name:
        goto before_attribute_name;
    case S::attribute_name:
        goto attribute_name;
    case S::after_attribute_name:
        goto after_attribute_name;
    case S::before_attribute_value:
        goto before_attribute_value;
    case S::attribute_value_double_quoted:
        goto attribute_value_double_quoted;
    case S::attribute_value_single_quoted:
        goto attribute_value_single_quoted;
    case S::attribute_value_unquoted:
        goto attribute_value_unquoted;
    case S::after_attribute_value_quoted:
        goto after_attribute_value_quoted;
    case S::self_closing_start_tag:
        goto self_closing_start_tag;
    default:
        return p;
    }

tag_name: {
    const unsigned char* name = p;
    p = skip_to<kEndsTagName>(p, end);
    // Comes before the test for the end, so that the part of a name in this buffer is stored
    // before the rest arrives.
    append_name(t, name, p, end);
    if (p == end) {
        t.state = S::tag_name;
        return p;
    }
    name_element(t, find_packed_element(t.name));
    // The stop byte is used up here, which is why '>' goes to emit_before and not to emit.
    ch = *p++;
    if (ch == '>')
        goto emit_before;
    if (ch == '/')
        goto self_closing_start_tag;
    goto before_attribute_name;
}

before_attribute_name:
    while (p < end && is_html_space(*p))
        ++p;
    if (p == end) {
        t.state = S::before_attribute_name;
        return p;
    }
    // Both are dealt with in after_attribute_name, so the tag's end needs no second copy here.
    if (*p == '/' || *p == '>')
        goto after_attribute_name;
    begin_attribute(t);
    // An '=' where a name should begin is its first character, as in HTML. It is taken by hand
    // because the scan for the name's end would stop at it: in <a =href=x> the attribute is
    // "=href", which is not kept.
    if (*p == '=') {
        append_attribute_name(t, p, p + 1, end);
        ++p;
    }
    goto attribute_name;

attribute_name: {
    const unsigned char* name = p;
    // The scan always runs, but the bytes are gathered only if the tag wants some attribute;
    // otherwise end_attribute_name matches nothing whatever the name.
    p = skip_to<kEndsAttributeName>(p, end);
    if (t.wants_href || t.wants_alt || t.wants_start)
        append_attribute_name(t, name, p, end);
    if (p == end) {
        t.state = S::attribute_name;
        return p;
    }
    end_attribute_name(t);
    if (*p == '=') {
        ++p;
        goto before_attribute_value;
    }
    goto after_attribute_name;
}

after_attribute_name:
    // White space may stand before the '=': in href = x, `value` still points at the href, since
    // only begin_attribute clears it.
    while (p < end && is_html_space(*p))
        ++p;
    if (p == end) {
        t.state = S::after_attribute_name;
        return p;
    }
    ch = *p;
    if (ch == '/') {
        ++p;
        goto self_closing_start_tag;
    }
    if (ch == '=') {
        ++p;
        goto before_attribute_value;
    }
    if (ch == '>')
        goto emit;
    // Another name begins, so the attribute before it had no value. The byte is not used up, as it
    // belongs to the new name.
    begin_attribute(t);
    goto attribute_name;

before_attribute_value:
    while (p < end && is_html_space(*p))
        ++p;
    if (p == end) {
        t.state = S::before_attribute_value;
        return p;
    }
    ch = *p;
    if (ch == '"') {
        ++p;
        goto attribute_value_double_quoted;
    }
    if (ch == '\'') {
        ++p;
        goto attribute_value_single_quoted;
    }
    // In <a href=> the '>' ends the tag and leaves the href present but empty.
    if (ch == '>')
        goto emit;
    goto attribute_value_unquoted;

attribute_value_double_quoted:
    // The two quoted states differ only in the closing quote, so `ch` carries it into shared code,
    // and the state to come back to is told from it.
    ch = '"';
    goto quoted_value;
attribute_value_single_quoted:
    ch = '\'';
quoted_value: {
    // A kept value's character references are read; the others' never
    // matter.
    const unsigned char* close = t.value != nullptr ? find_either_byte(p, end, ch, '&') : find_byte(p, end, ch);
    // Comes before the test for the end, so that a value cut by the buffer's end keeps its first
    // part.
    keep_value(t, p, static_cast<size_t>(close - p));
    if (close == end) {
        t.state = ch == '"' ? S::attribute_value_double_quoted : S::attribute_value_single_quoted;
        return end;
    }
    if (*close == '&') {
        // The reference is read through the dispatcher, and `return_state` leads back into the
        // middle of this value, with `value` still set.
        t.return_state = ch == '"' ? S::attribute_value_double_quoted : S::attribute_value_single_quoted;
        t.state = S::character_reference;
        return close + 1;
    }
    p = close + 1;
    goto after_attribute_value_quoted;
}

attribute_value_unquoted: {
    const unsigned char* run = p;
    p = t.value != nullptr ? skip_to<kEndsUnquotedValue | kAmpersandByte>(p, end) : skip_to<kEndsUnquotedValue>(p, end);
    keep_value(t, run, static_cast<size_t>(p - run));
    if (p == end) {
        t.state = S::attribute_value_unquoted;
        return p;
    }
    if (*p == '&') {
        t.return_state = S::attribute_value_unquoted;
        t.state = S::character_reference;
        return p + 1;
    }
    if (*p == '>')
        goto emit;
    // Only white space is left here, and it is skipped.
    ++p;
    goto before_attribute_name;
}

after_attribute_value_quoted:
    if (p == end) {
        t.state = S::after_attribute_value_quoted;
        return p;
    }
    ch = *p;
    if (is_html_space(ch)) {
        ++p;
        goto before_attribute_name;
    }
    if (ch == '/') {
        ++p;
        goto self_closing_start_tag;
    }
    if (ch == '>')
        goto emit;
    // No white space is needed after a closing quote: in a="1"b="2" the 'b' is not used up and
    // begins the next attribute.
    goto before_attribute_name;

self_closing_start_tag:
    if (p == end) {
        t.state = S::self_closing_start_tag;
        return p;
    }
    // Only a '/' directly before the '>' makes a tag self-closing. In <a / b> it is skipped like
    // white space.
    if (*p == '>') {
        t.tag.self_closing = true;
        goto emit;
    }
    goto before_attribute_name;

// Reached with `p` still on the '>', which is stepped over here; emit_before is reached with `p`
// already past it.
emit:
    emit_tag(t);
    return p + 1;
emit_before:
    emit_tag(t);
    return p;
}

const unsigned char*
step_bogus_comment(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    // Nothing in between matters, not even quotes. With no '>' in the buffer the state stays, and
    // the search goes on in the next one.
    const unsigned char* gt = find_byte(p, end, '>');
    if (gt == end)
        return end;
    t.state = S::data;
    return gt + 1;
}

// After "<!": "--" opens a comment, "[CDATA[" a CDATA section inside svg;
// anything else (a DOCTYPE among them) is dropped up to the first '>'.
const unsigned char*
step_markup_declaration_open(CleanTokenizer& t, const unsigned char* p)
{
    constexpr std::string_view kCdata = "[CDATA[";
    unsigned char ch = *p;
    if (t.declaration_matched == 0) {
        // Settled at the first byte after "<!" and kept for the bytes that follow, as these may
        // come in a later buffer. Outside svg a '[' begins a bogus comment.
        t.declaration_is_cdata = ch == '[' && hidden_in_svg(t);
        if (ch != '-' && !t.declaration_is_cdata) {
            t.state = S::bogus_comment;
            return p;
        }
        t.declaration_matched = 1;
        return p + 1;
    }
    if (!t.declaration_is_cdata) {
        // The byte is left for the comment state, as it may be the '>' that ends it: "<!->" is
        // complete at once.
        if (ch != '-') {
            t.state = S::bogus_comment;
            return p;
        }
        t.state = S::comment_start;
        return p + 1;
    }
    // `declaration_matched` is both the number of bytes matched and the index of the next: after
    // the '[' it is 1 and 'C' is expected. The case must match too.
    if (ch != kCdata[t.declaration_matched]) {
        t.state = S::bogus_comment;
        return p;
    }
    if (++t.declaration_matched == kCdata.size())
        t.state = S::cdata_section;
    return p + 1;
}

const unsigned char*
step_comment_start(CleanTokenizer& t, const unsigned char* p)
{
    if (*p == '-') {
        t.state = S::comment_start_dash;
        return p + 1;
    }
    // "<!-->" is a complete, empty comment, and so is "<!--->" one state further on; without this
    // the text after it would be lost up to the next "-->".
    if (*p == '>') {
        t.state = S::data;
        return p + 1;
    }
    t.state = S::comment;
    return p;
}

const unsigned char*
step_comment_start_dash(CleanTokenizer& t, const unsigned char* p)
{
    if (*p == '-') {
        t.state = S::comment_end;
        return p + 1;
    }
    if (*p == '>') {
        t.state = S::data;
        return p + 1;
    }
    t.state = S::comment;
    return p;
}

// HTML's states for a '<' inside a comment change nothing about where it
// ends, so the comment state does without them.
const unsigned char*
step_comment(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    const unsigned char* dash = find_byte(p, end, '-');
    if (dash == end)
        return end;
    t.state = S::comment_end_dash;
    return dash + 1;
}

const unsigned char*
step_comment_end_dash(CleanTokenizer& t, const unsigned char* p)
{
    if (*p == '-') {
        t.state = S::comment_end;
        return p + 1;
    }
    // A single dash ends nothing.
    t.state = S::comment;
    return p;
}

const unsigned char*
step_comment_end(CleanTokenizer& t, const unsigned char* p)
{
    switch (*p) {
    case '>':
        t.state = S::data;
        return p + 1;
    case '!':
        t.state = S::comment_end_bang;
        return p + 1;
    // Stays in this state, so a comment may end in more than two dashes, as in "--->".
    case '-':
        return p + 1;
    default:
        t.state = S::comment;
        return p;
    }
}

const unsigned char*
step_comment_end_bang(CleanTokenizer& t, const unsigned char* p)
{
    // The dash may be the first of a new "--", so it is counted and not given back to the comment
    // state.
    if (*p == '-') {
        t.state = S::comment_end_dash;
        return p + 1;
    }
    if (*p == '>') {
        t.state = S::data;
        return p + 1;
    }
    t.state = S::comment;
    return p;
}

const unsigned char*
step_cdata_section(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    // The section's bytes are passed over and never emitted: it is only entered inside svg, which
    // is hidden.
    const unsigned char* bracket = find_byte(p, end, ']');
    if (bracket == end)
        return end;
    t.state = S::cdata_section_bracket;
    return bracket + 1;
}

const unsigned char*
step_cdata_section_bracket(CleanTokenizer& t, const unsigned char* p)
{
    if (*p == ']') {
        t.state = S::cdata_section_end;
        return p + 1;
    }
    t.state = S::cdata_section;
    return p;
}

const unsigned char*
step_cdata_section_end(CleanTokenizer& t, const unsigned char* p)
{
    // Further brackets keep the state, so that "]]]>" ends the section too.
    if (*p == ']')
        return p + 1;
    if (*p == '>') {
        t.state = S::data;
        return p + 1;
    }
    t.state = S::cdata_section;
    return p;
}

// RCDATA and raw text: text up to a '<' (and in RCDATA up to a character
// reference), shown unless the element is one whose content is dropped.
const unsigned char*
step_raw_text(CleanTokenizer& t, const unsigned char* p, const unsigned char* end, TokenState less_than)
{
    // Serves both kinds of content: in raw text an '&' is an ordinary character and does not stop
    // the search.
    bool references = t.state == S::rcdata;
    const unsigned char* stop = references ? find_either_byte(p, end, '<', '&') : find_byte(p, end, '<');
    if (shows_raw_text(t))
        emit_text(t, p, static_cast<size_t>(stop - p));
    if (stop == end)
        return end;
    if (*stop == '&') {
        t.return_state = t.state;
        t.state = S::character_reference;
        return stop + 1;
    }
    t.state = less_than;
    return stop + 1;
}

const unsigned char*
step_raw_less_than_sign(CleanTokenizer& t, const unsigned char* p, TokenState end_tag_open, TokenState text_state)
{
    if (*p == '/') {
        begin_end_tag_name(t);
        t.state = end_tag_open;
        return p + 1;
    }
    // The '<' was held back until the next byte was known. It is placed now, and that byte is read
    // again as text.
    if (shows_raw_text(t))
        emit_text(t, kLessThan, 1);
    t.state = text_state;
    return p;
}

const unsigned char*
step_raw_end_tag_open(CleanTokenizer& t, const unsigned char* p, TokenState end_tag_name, TokenState text_state)
{
    // The letter is left for the end tag name state, which compares it as the first of the name.
    if (is_ascii_alpha(*p)) {
        t.state = end_tag_name;
        return p;
    }
    emit_unmatched_end_tag(t);
    t.state = text_state;
    return p;
}

const unsigned char*
step_raw_end_tag_name(CleanTokenizer& t, const unsigned char* p, TokenState text_state)
{
    // True means that the byte was used; otherwise it is read again in the state that was set.
    return step_end_tag_name(t, *p, text_state) ? p + 1 : p;
}

// --- Script data, with its escape states -------------------------------------

const unsigned char*
step_script_data(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    // A script's characters are never shown, so only a '<' matters: it may begin the end tag or
    // the "<!--" that starts an escape.
    const unsigned char* lt = find_byte(p, end, '<');
    if (lt == end)
        return end;
    t.state = S::script_data_less_than_sign;
    return lt + 1;
}

const unsigned char*
step_script_data_less_than_sign(CleanTokenizer& t, const unsigned char* p)
{
    if (*p == '/') {
        begin_end_tag_name(t);
        t.state = S::script_data_end_tag_open;
        return p + 1;
    }
    if (*p == '!') {
        t.state = S::script_data_escape_start;
        return p + 1;
    }
    t.state = S::script_data;
    return p;
}

const unsigned char*
step_script_data_escape_start(CleanTokenizer& t, const unsigned char* p, TokenState next)
{
    // Called for each of the two dashes of "<!--", with `next` one state further on. After the
    // second it is the dash-dash state, so a '>' right behind it already ends the escape.
    if (*p == '-') {
        t.state = next;
        return p + 1;
    }
    t.state = S::script_data;
    return p;
}

// The escaped states, plain and double: `kind` picks the one of each pair.
struct EscapedStates {
    // Both levels of escape move alike between their states, so the three functions below take the
    // set as a parameter.
    TokenState escaped, dash, dash_dash, less_than_sign;
};
constexpr EscapedStates kEscaped = {S::script_data_escaped, S::script_data_escaped_dash,
                                    S::script_data_escaped_dash_dash, S::script_data_escaped_less_than_sign};
constexpr EscapedStates kDoubleEscaped = {S::script_data_double_escaped, S::script_data_double_escaped_dash,
                                          S::script_data_double_escaped_dash_dash,
                                          S::script_data_double_escaped_less_than_sign};

const unsigned char*
step_escaped(CleanTokenizer& t, const unsigned char* p, const unsigned char* end, const EscapedStates& states)
{
    for (; p < end; ++p) {
        if (*p == '-') {
            t.state = states.dash;
            return p + 1;
        }
        if (*p == '<') {
            t.state = states.less_than_sign;
            return p + 1;
        }
    }
    return p;
}

const unsigned char*
step_escaped_dash(CleanTokenizer& t, const unsigned char* p, const EscapedStates& states)
{
    if (*p == '-') {
        t.state = states.dash_dash;
        return p + 1;
    }
    if (*p == '<') {
        t.state = states.less_than_sign;
        return p + 1;
    }
    t.state = states.escaped;
    // The byte is used up here, since '-' and '<' were dealt with above and nothing else matters
    // in an escape.
    return p + 1;
}

const unsigned char*
step_escaped_dash_dash(CleanTokenizer& t, const unsigned char* p, const EscapedStates& states)
{
    switch (*p) {
    case '-':
        return p + 1;
    case '<':
        t.state = states.less_than_sign;
        return p + 1;
    case '>':
        // "-->" leads back to plain script data from either level, also when a "<script" inside
        // was never closed.
        t.state = S::script_data;
        return p + 1;
    default:
        t.state = states.escaped;
        return p + 1;
    }
}

const unsigned char*
step_script_data_escaped_less_than_sign(CleanTokenizer& t, const unsigned char* p)
{
    // Both ways out need the count at zero: one compares an end tag's name, the other the word
    // "script".
    begin_end_tag_name(t);
    if (*p == '/') {
        t.state = S::script_data_escaped_end_tag_open;
        return p + 1;
    }
    // "<script" in an escape may begin the double level, where a "</script>" does not end the
    // script.
    if (is_ascii_alpha(*p)) {
        t.state = S::script_data_double_escape_start;
        return p;
    }
    t.state = S::script_data_escaped;
    return p;
}

// "<script" and "</script" inside an escaped script: `from` and `to` are
// the states before and after, `to` taken only when the name is "script".
const unsigned char*
step_double_escape_edge(CleanTokenizer& t, const unsigned char* p, TokenState from, TokenState to)
{
    unsigned char ch = *p;
    if (is_html_space(ch) || ch == '/' || ch == '>') {
        // In "<!-- <script> </script> --> </script>" the first name leads to the double level, the
        // next back to the single one, and only the last ends the script.
        t.state = read_script(t) ? to : from;
        return p + 1;
    }
    if (is_ascii_alpha(ch)) {
        take_script_letter(t, ch);
        return p + 1;
    }
    // The byte is read again, as it may be a '-' or '<' that the escaped state has to see.
    t.state = from;
    return p;
}

const unsigned char*
step_script_data_double_escaped_less_than_sign(CleanTokenizer& t, const unsigned char* p)
{
    // Only "</" is of interest here, since there is no third level for another "<script" to open.
    if (*p == '/') {
        begin_end_tag_name(t);
        t.state = S::script_data_double_escape_end;
        return p + 1;
    }
    t.state = S::script_data_double_escaped;
    return p;
}

const unsigned char*
step(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    // Called only with p < end, so states that read a single byte need no test of their own. Where
    // a handler above gives `p` back unmoved it has changed the state, and so the loop in tokenize
    // moves on.
    switch (t.state) {
    case S::data:
        return step_data(t, p, end);
    case S::rcdata:
        return step_raw_text(t, p, end, S::rcdata_less_than_sign);
    case S::rawtext:
        return step_raw_text(t, p, end, S::rawtext_less_than_sign);
    case S::script_data:
        return step_script_data(t, p, end);
    case S::plaintext:
        // No end tag is looked for: once entered, this state lasts to the end of the page.
        emit_text(t, p, static_cast<size_t>(end - p));
        return end;
    case S::tag_open:
        return step_tag_open(t, p);
    case S::end_tag_open:
        return step_end_tag_open(t, p);
    case S::rcdata_less_than_sign:
        return step_raw_less_than_sign(t, p, S::rcdata_end_tag_open, S::rcdata);
    case S::rcdata_end_tag_open:
        return step_raw_end_tag_open(t, p, S::rcdata_end_tag_name, S::rcdata);
    case S::rcdata_end_tag_name:
        return step_raw_end_tag_name(t, p, S::rcdata);
    case S::rawtext_less_than_sign:
        return step_raw_less_than_sign(t, p, S::rawtext_end_tag_open, S::rawtext);
    case S::rawtext_end_tag_open:
        return step_raw_end_tag_open(t, p, S::rawtext_end_tag_name, S::rawtext);
    case S::rawtext_end_tag_name:
        return step_raw_end_tag_name(t, p, S::rawtext);
    case S::script_data_less_than_sign:
        return step_script_data_less_than_sign(t, p);
    case S::script_data_end_tag_open:
        return step_raw_end_tag_open(t, p, S::script_data_end_tag_name, S::script_data);
    case S::script_data_end_tag_name:
        return step_raw_end_tag_name(t, p, S::script_data);
    case S::script_data_escape_start:
        return step_script_data_escape_start(t, p, S::script_data_escape_start_dash);
    case S::script_data_escape_start_dash:
        return step_script_data_escape_start(t, p, S::script_data_escaped_dash_dash);
    case S::script_data_escaped:
        return step_escaped(t, p, end, kEscaped);
    case S::script_data_escaped_dash:
        return step_escaped_dash(t, p, kEscaped);
    case S::script_data_escaped_dash_dash:
        return step_escaped_dash_dash(t, p, kEscaped);
    case S::script_data_escaped_less_than_sign:
        return step_script_data_escaped_less_than_sign(t, p);
    case S::script_data_escaped_end_tag_open:
        return step_raw_end_tag_open(t, p, S::script_data_escaped_end_tag_name, S::script_data_escaped);
    case S::script_data_escaped_end_tag_name:
        return step_raw_end_tag_name(t, p, S::script_data_escaped);
    case S::script_data_double_escape_start:
        return step_double_escape_edge(t, p, S::script_data_escaped, S::script_data_double_escaped);
    case S::script_data_double_escaped:
        return step_escaped(t, p, end, kDoubleEscaped);
    case S::script_data_double_escaped_dash:
        return step_escaped_dash(t, p, kDoubleEscaped);
    case S::script_data_double_escaped_dash_dash:
        return step_escaped_dash_dash(t, p, kDoubleEscaped);
    case S::script_data_double_escaped_less_than_sign:
        return step_script_data_double_escaped_less_than_sign(t, p);
    case S::script_data_double_escape_end:
        return step_double_escape_edge(t, p, S::script_data_double_escaped, S::script_data_escaped);
    case S::tag_name:
    case S::before_attribute_name:
    case S::attribute_name:
    case S::after_attribute_name:
    case S::before_attribute_value:
    case S::attribute_value_double_quoted:
    case S::attribute_value_single_quoted:
    case S::attribute_value_unquoted:
    case S::after_attribute_value_quoted:
    case S::self_closing_start_tag:
        return step_in_tag(t, p, end);
    case S::bogus_comment:
        return step_bogus_comment(t, p, end);
    case S::markup_declaration_open:
        return step_markup_declaration_open(t, p);
    case S::comment_start:
        return step_comment_start(t, p);
    case S::comment_start_dash:
        return step_comment_start_dash(t, p);
    case S::comment:
        return step_comment(t, p, end);
    case S::comment_end_dash:
        return step_comment_end_dash(t, p);
    case S::comment_end:
        return step_comment_end(t, p);
    case S::comment_end_bang:
        return step_comment_end_bang(t, p);
    case S::cdata_section:
        return step_cdata_section(t, p, end);
    case S::cdata_section_bracket:
        return step_cdata_section_bracket(t, p);
    case S::cdata_section_end:
        return step_cdata_section_end(t, p);
    case S::character_reference:
    case S::named_character_reference:
    case S::numeric_character_reference:
    case S::hexadecimal_character_reference_start:
    case S::hexadecimal_character_reference:
    case S::decimal_character_reference:
        return step_character_reference(t, p, end);
    }
    return end;
}

}  // namespace

void
emit_reference_text(CleanTokenizer& t, const unsigned char* text, size_t size)
{
    // `return_state` was set at the '&', so it still says whether the reference stands in an
    // attribute's value or in text.
    switch (t.return_state) {
    case S::attribute_value_double_quoted:
    case S::attribute_value_single_quoted:
    case S::attribute_value_unquoted:
        keep_value(t, text, size);
        return;
    default:
        emit_text(t, text, size);
    }
}

void
emit_code_point(CleanTokenizer& t, char32_t cp)
{
    switch (t.return_state) {
    case S::attribute_value_double_quoted:
    case S::attribute_value_single_quoted:
    case S::attribute_value_unquoted:
        // Spares the encoding for a value nobody keeps. A kept value holds UTF-8, of which one
        // code point takes at most 4 bytes.
        if (t.value != nullptr) {
            unsigned char bytes[4];
            keep_value(t, bytes, encode_utf8(cp, bytes));
        }
        return;
    default:
        // A code point does not pass through emit_text, so the test for hidden content is made
        // here again.
        if (t.hidden == nullptr)
            layout_char(*t.layout, cp);
    }
}

void
start_tokenizer(CleanTokenizer& tokenizer, CleanLayout& layout)
{
    // Only the pointer is kept, so the layout must outlive the tokenizer's use. What belongs to a
    // single tag is not set here, as begin_tag resets it.
    tokenizer.layout = &layout;
    tokenizer.state = S::data;
    tokenizer.hidden = nullptr;
    tokenizer.hidden_depth = 0;
    tokenizer.raw_element = nullptr;
}

void
tokenize(CleanTokenizer& tokenizer, const unsigned char* begin, const unsigned char* end)
{
    const unsigned char* p = begin;
    // An empty buffer changes nothing, and no byte is looked at again in a later call: what is
    // still needed has been copied into the tokenizer.
    while (p < end)
        p = step(tokenizer, p, end);
}

void
finish_tokenizer(CleanTokenizer& t)
{
    // Comes before the layout is finished, so that text still owed by a reference can be placed.
    finish_character_reference(t);
    // A page that ends just after '<' or "</" shows these as text. One that ends inside a tag, a
    // comment or a script loses the unfinished part, which the default leaves alone.
    switch (t.state) {
    case S::tag_open:
        emit_text(t, kLessThan, 1);
        break;
    case S::end_tag_open:
        emit_text(t, kEndTagStart, sizeof kEndTagStart);
        break;
    case S::rcdata_less_than_sign:
    case S::rawtext_less_than_sign:
        // Asked here because emit_text knows only of hidden elements, not of raw text that is
        // dropped, such as a style's.
        if (shows_raw_text(t))
            emit_text(t, kLessThan, 1);
        break;
    case S::rcdata_end_tag_open:
    case S::rcdata_end_tag_name:
        emit_unmatched_end_tag(t);
        break;
    case S::rawtext_end_tag_open:
    case S::rawtext_end_tag_name:
        emit_unmatched_end_tag(t);
        break;
    default:
        break;
    }
    t.state = S::data;
    // Must be last, as nothing may be placed after the layout has ended its last line.
    finish_layout(*t.layout);
}
