// Media queries, answered for the screen the clean mode reads a page on:
// 1,280 by 720 pixels, light, a fine pointer that hovers, never print.
#pragma once

#include <string_view>

// Whether a media query list (a `media` attribute, an @media or @import
// prelude) holds; an empty one does.
bool media_matches(std::string_view list);
