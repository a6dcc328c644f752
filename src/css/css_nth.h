// The argument of :nth-child() and :nth-of-type(), read as CSS Syntax's
// An+B microsyntax (section 6).
#pragma once

#include <cstdint>
#include <string_view>

#include "css/css_selectors.h"

// An+B, odd or even into `a` and `b`: ok, or invalid (which drops the rule);
// left_out for `of S`, which the clean mode does not read.
SelectorOutcome read_nth(std::string_view text, int32_t& a, int32_t& b);
