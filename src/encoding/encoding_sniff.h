// How the clean mode finds a page's encoding, as HTML's encoding sniffing
// does for a page that comes without a transport's word on it: a
// byte-order mark, then the prescan of the first kPrescanSize bytes for a
// <meta> that names one, then the default.
#pragma once

#include <cstddef>

#include "encoding/encoding_tables.h"

// The bytes that the prescan reads: the page's first 1,024.
constexpr size_t kPrescanSize = 1024;

// The byte-order mark at the start of `data`: its length (3 for UTF-8, 2
// for UTF-16LE and UTF-16BE) and its encoding in `encoding`, 0 when there
// is none.  `size` may be short of a mark's length: then there is none.
size_t byte_order_mark(const unsigned char* data, size_t size, Encoding& encoding);

// HTML's "prescan a byte stream to determine its encoding" over the `size`
// bytes at `data` (at most kPrescanSize: the caller cuts there): true with
// the encoding of the first <meta> that names a known one, as a `charset`
// or as the `content` of an http-equiv="Content-Type".  A UTF-16 label
// gives UTF-8, x-user-defined gives windows-1252.  Comments, the
// attributes of other tags and `<!`, `</` and `<?` markup are skipped as
// the algorithm says; a <meta> cut off by the end is not read.
bool prescan_encoding(const unsigned char* data, size_t size, Encoding& encoding);
