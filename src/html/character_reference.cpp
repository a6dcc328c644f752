#include "html/character_reference.h"

#include "html/reference_memo.h"

namespace {

NamedMatch
named_match(Speed speed, const char* name, size_t size)
{
    return speed == Speed::fast ? remembered_named_match(name, size) : match_named_reference(name, size);
}

}  // namespace

// The longest name of HTML's list that the name read begins with is the
// reference, and what follows that name is text.  In an attribute value a
// name without its ';' followed by '=' or a letter or digit is no
// reference, so that URLs keep their "&copy=1".
template <Speed speed>
void
resolve_named_reference(CharacterReference& r, int next)
{
    const char* name = reinterpret_cast<const char*>(r.text + 1);
    size_t name_size = r.size - 1;
    NamedMatch match = named_match(speed, name, name_size);
    if (match.size > 0 && r.in_attribute && name[match.size - 1] != ';') {
        int after = match.size < name_size ? static_cast<unsigned char>(name[match.size]) : next;
        if (after == '=' || (after >= 0 && is_ascii_alphanumeric(static_cast<unsigned char>(after))))
            match.size = 0;
    }
    if (match.size == 0) {
        reference_steps::give_back(r);
        return;
    }
    ReferenceResult& result = r.result;
    result = ReferenceResult{};
    result.chars[result.char_count++] = match.first;
    if (match.second != 0)
        result.chars[result.char_count++] = match.second;
    result.text = r.text + 1 + match.size;
    result.text_size = name_size - match.size;
    r.step = ReferenceStep::done;
}

template void resolve_named_reference<Speed::fast>(CharacterReference& r, int next);
template void resolve_named_reference<Speed::plain>(CharacterReference& r, int next);
