// The layout's links: a remote target kept at the start of a link and
// written after its text.
#include <cstring>
#include <string_view>

#include "layout/layout_parts.h"
#include "untag/ascii.h"

namespace {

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

}  // namespace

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
