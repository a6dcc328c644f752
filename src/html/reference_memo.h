// A memo in front of match_named_reference: the names a page uses are few
// and come back again and again, so each is looked up once and then found
// by one probe.
#pragma once

#include <cstddef>

#include "text/ascii_tables.h"

// The longest of the legacy names, which may be written without ';': of
// bytes without a ';', only this many can make a match.
constexpr std::size_t kLongestLegacyName = 6;

// What match_named_reference(text, size) gives, for any `size`.
NamedMatch remembered_named_match(const char* text, std::size_t size);
