// The two builds of the clean mode's machine, chosen when it is compiled.
// `fast` takes the short cuts of what pages are mostly made of: the names
// of character references remembered from one to the next, and the plain
// characters of UTF-8 text gathered into words by one look-up each.
// `plain` is HTML's states alone, the reference that the differential
// tests and fuzz target hold the fast build against: both give the same
// bytes for every page.
#pragma once

#include <cstdint>

enum class Speed : uint8_t { fast, plain };
