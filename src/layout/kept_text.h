// A bounded copy of a piece of a tag or of a title: what the clean mode
// keeps is cut at kKeptTextLimit bytes, so that memory stays flat whatever
// the input.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

inline constexpr size_t kKeptTextLimit = 1024;

struct KeptText {
    bool present = false;
    size_t size = 0;
    char text[kKeptTextLimit];

    std::string_view view() const { return {text, size}; }
};

inline void
clear_kept(KeptText& kept)
{
    kept.present = false;
    kept.size = 0;
}

inline void
keep_byte(KeptText& kept, unsigned char ch)
{
    if (kept.size < kKeptTextLimit)
        kept.text[kept.size++] = static_cast<char>(ch);
}

inline void
keep_bytes(KeptText& kept, const unsigned char* bytes, size_t size)
{
    size_t room = kKeptTextLimit - kept.size;
    size_t taken = size < room ? size : room;
    std::memcpy(kept.text + kept.size, bytes, taken);
    kept.size += taken;
}
