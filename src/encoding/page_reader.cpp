// The page's encoding, then its text span by span.
#include "encoding/page_reader.h"

#include <algorithm>
#include <cstring>

namespace {

void
end_span(unsigned char* end)
{
    std::memset(end, 0, TextInput::kReadSlack);
    *end = '<';
}

// Copies the page's first kPrescanSize characters (fewer when it is
// shorter) into the head, however the input comes.
void
gather_head(PageReader& page)
{
    TextInput& in = *page.in;
    while (page.head_size < kPrescanSize && (in.next < in.limit || fill_input(in))) {
        const size_t taken = std::min(kPrescanSize - page.head_size, static_cast<size_t>(in.limit - in.next));
        std::memcpy(page.head + page.head_size, in.next, taken);
        page.head_size += taken;
        in.next += taken;
    }
    end_span(page.head + page.head_size);
}

// The next bytes of the page as read: the head's, then the stream's.
bool
next_bytes(PageReader& page, const unsigned char*& from, const unsigned char*& to)
{
    page.reading_head = page.head_next < page.head + page.head_size;
    if (page.reading_head) {
        from = page.head_next;
        to = page.head + page.head_size;
        page.head_next = to;
        return true;
    }
    TextInput& in = *page.in;
    if (in.next == in.limit && !fill_input(in))
        return false;
    from = in.next;
    to = in.limit;
    in.next = in.limit;
    return true;
}

// The decoder has read up to `read`: the bytes left go back to their
// buffer, to be read next time.
void
give_back(PageReader& page, const unsigned char* read)
{
    if (page.reading_head)
        page.head_next = read;
    else
        page.in->next = page.in->buffer + (read - page.in->buffer);
}

// The encoding of a page without a byte-order mark: `forced`, else the
// <meta> of its head, else what its first bytes read as.  The bytes from
// `in.next` to `in.limit` are the page's first as the text rules deliver
// them, as peeked; the head is copied from them.
Encoding
unmarked_encoding(PageReader& page, const std::optional<Encoding>& forced)
{
    TextInput& in = *page.in;
    const unsigned char* prefix = in.next;
    const size_t prefix_size = static_cast<size_t>(in.limit - in.next);
    gather_head(page);
    if (forced)
        return *forced;
    Encoding encoding;
    if (prescan_encoding(page.head, page.head_size, encoding))
        return encoding;
    // The head was read past the first buffer only when the text rules left
    // it short: then the head is the prefix.
    const bool refilled = page.head_size > prefix_size;
    if (refilled ? detect_encoding(page.head, page.head_size, encoding)
                 : detect_encoding(prefix, std::min(prefix_size, kDetectedPrefix), encoding))
        return encoding;
    return Encoding::utf_8;
}

}  // namespace

void
start_page(PageReader& page, TextInput& in, std::optional<Encoding> forced)
{
    page.in = &in;
    page.finished = false;
    page.head_size = 0;
    page.head_next = page.head;
    // The peek reads as much as detection may need: for a file, the one
    // read that fills the buffer.
    const size_t peeked = peek_raw_input(in, kDetectedPrefix);
    Encoding marked;
    const size_t mark = byte_order_mark(in.next, peeked, marked);
    // A UTF-16 page is read from its raw bytes, with a mark or named.
    const bool forced_utf16 = mark == 0 && forced && (*forced == Encoding::utf_16le || *forced == Encoding::utf_16be);
    if ((mark > 0 && marked != Encoding::utf_8) || forced_utf16) {
        keep_raw_input(in);
        in.next += mark;
        page.encoding = mark > 0 ? marked : *forced;
    } else {
        keep_text_input(in);
        // The text rules leave a UTF-8 mark as it is.
        in.next += mark;
        page.encoding = mark > 0 ? Encoding::utf_8 : unmarked_encoding(page, forced);
    }
    if (page.encoding == Encoding::x_user_defined)
        page.encoding = Encoding::windows_1252;
    page.single_byte = nullptr;
    if (is_single_byte(page.encoding)) {
        start_page_bytes(page.page_bytes, page.encoding);
        page.single_byte = &page.page_bytes;
    }
    page.decoding = page.encoding != Encoding::utf_8 && page.single_byte == nullptr;
    start_page_decoder(page.decoder, page.encoding);
}

bool
read_page_text(PageReader& page, const unsigned char*& text, const unsigned char*& end)
{
    if (page.finished)
        return false;
    const unsigned char* from;
    const unsigned char* to;
    if (!page.decoding) {
        if (next_bytes(page, from, to)) {
            text = from;
            end = to;
            return true;
        }
        page.finished = true;
        return false;
    }
    while (next_bytes(page, from, to)) {
        const size_t size = decode_page_bytes(page.decoder, from, to, page.decoded, PageReader::kDecodedSize);
        give_back(page, from);
        if (size > 0) {
            end_span(page.decoded + size);
            text = page.decoded;
            end = page.decoded + size;
            return true;
        }
    }
    page.finished = true;
    const size_t size = finish_page_decoder(page.decoder, page.decoded);
    if (size == 0)
        return false;
    end_span(page.decoded + size);
    text = page.decoded;
    end = page.decoded + size;
    return true;
}
