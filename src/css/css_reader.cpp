// The sheet reader's two layers: the lexical one drops comments and keeps
// strings and escapes whole, so that the structural one sees only the
// braces and semicolons that end preludes, declarations and blocks.
#include "css/css_reader.h"

#include "css/css_media.h"
#include "css/css_text.h"

namespace {

// Every open group must hold, not only the innermost; with none open the answer is true. One group
// past kMaxGroups makes it false, since nobody recorded whether that one holds.
bool
groups_hold(const CssReader& r)
{
    if (r.groups_past_limit > 0)
        return false;
    for (size_t i = 0; i < r.group_count; ++i) {
        if (!r.groups[i])
            return false;
    }
    return true;
}

// Groups beyond kMaxGroups are only counted. Their closing braces still need a partner, or the
// 17th group's `}` would close the 16th.
void
push_group(CssReader& r, bool holds)
{
    if (r.group_count == kMaxGroups) {
        ++r.groups_past_limit;
        return;
    }
    r.groups[r.group_count++] = holds;
}

void
pop_group(CssReader& r)
{
    // The groups past the limit were opened last, so they close first. With nothing open a stray
    // `}` changes nothing.
    if (r.groups_past_limit > 0)
        --r.groups_past_limit;
    else if (r.group_count > 0)
        --r.group_count;
}

// Once the limit is reached the characters are dropped and the flag stays set until clear_held, so
// that a cut-off text is never taken for a whole one.
void
hold(CssReader& r, char ch)
{
    size_t limit = r.part == CssReader::Part::prelude ? kMaxPrelude : kMaxDeclaration;
    if (r.held.size() < limit)
        r.held += ch;
    else
        r.held_overflow = true;
}

void
clear_held(CssReader& r)
{
    r.held.clear();
    r.held_overflow = false;
}

// The prelude without the "<!--" and "-->" a sheet may stand between.
std::string_view
prelude_text(std::string_view text)
{
    // The markers may follow one another, so each one removed calls for another look: "<!-- --> p"
    // comes down to "p". The result is a view into `text` and lives no longer than it does.
    for (;;) {
        text = trim_css_space(text);
        if (text.substr(0, 4) == "<!--")
            text.remove_prefix(4);
        else if (text.substr(0, 3) == "-->")
            text.remove_prefix(3);
        else
            return text;
    }
}

std::string_view
at_name(std::string_view prelude, std::string_view& rest)
{
    // The prelude must begin with `@`, which is why the scan starts at 1. A name also ends at a
    // bracket or quote without a space: "@import'a.css'" gives "import", with "'a.css'" in `rest`.
    size_t end = 1;
    while (end < prelude.size() && !is_css_space(prelude[end]) && prelude[end] != '(' && prelude[end] != '"' &&
           prelude[end] != '\'')
        ++end;
    rest = trim_css_space(prelude.substr(end));
    return prelude.substr(1, end - 1);
}

// @supports answers as a browser of today does, but for `not`.
bool
supports_holds(std::string_view condition)
{
    return !starts_ascii_lower(condition, "not");
}

void
open_block(CssReader& r)
{
    // This is a view into `held`, so `held` may be cleared only after the last use of `prelude`,
    // `name` and `rest`.
    std::string_view prelude = prelude_text(r.held);
    bool overflow = r.held_overflow;
    r.rules_seen = true;
    if (!prelude.empty() && prelude.front() == '@') {
        std::string_view rest;
        std::string_view name = at_name(prelude, rest);
        // A group inside one that fails, or whose prelude was cut off, is still pushed, as false:
        // its rules are passed over while its braces keep pairing.
        bool holds = groups_hold(r) && !overflow;
        if (equals_ascii_lower(name, "media")) {
            push_group(r, holds && media_matches(rest));
        } else if (equals_ascii_lower(name, "supports")) {
            push_group(r, holds && supports_holds(rest));
        } else if (equals_ascii_lower(name, "layer")) {
            push_group(r, holds);
        } else {
            // Other at-rules with a block are skipped by counting braces alone, starting from the
            // one just read.
            r.part = CssReader::Part::skipped_block;
            r.block_depth = 1;
        }
        clear_held(r);
        return;
    }
    r.selectors.assign(prelude);
    r.selectors_overflow = overflow;
    r.declarations = Declarations{};
    r.part = CssReader::Part::declarations;
    r.block_depth = 0;
    clear_held(r);
}

void
end_declaration(CssReader& r)
{
    // A declaration that is too long is lost alone; the others of its block still count.
    if (!r.held_overflow)
        read_declaration(r.declarations, r.held);
    clear_held(r);
}

void
end_style_rule(CssReader& r)
{
    // The last declaration of a block may lack its semicolon, so what is still held is read before
    // the rule is judged.
    end_declaration(r);
    if (r.declarations.any() && !r.selectors_overflow && groups_hold(r))
        add_style_rule(*r.sheet, r.selectors, r.declarations);
    r.selectors.clear();
    r.part = CssReader::Part::prelude;
}

void
at_statement(CssReader& r)
{
    std::string_view prelude = prelude_text(r.held);
    std::string_view rest;
    // Of the statements, only those other than import, charset, namespace and layer set
    // `rules_seen` and so shut out later imports. An import that is refused does not.
    if (!r.held_overflow && !prelude.empty() && prelude.front() == '@') {
        std::string_view name = at_name(prelude, rest);
        std::string address;
        std::string_view media;
        if (equals_ascii_lower(name, "import") && !r.rules_seen && r.group_count == 0 && r.imports != nullptr &&
            import_address(rest, address, media))
            r.imports->take_import(address, media);
        else if (!equals_ascii_lower(name, "charset") && !equals_ascii_lower(name, "namespace") &&
                 !equals_ascii_lower(name, "layer") && !equals_ascii_lower(name, "import"))
            r.rules_seen = true;
    }
    clear_held(r);
}

// A character outside comments and strings, in the prelude.
void
prelude_char(CssReader& r, char ch)
{
    if (ch == '{') {
        open_block(r);
    } else if (ch == ';' && !prelude_text(r.held).empty() && prelude_text(r.held).front() == '@') {
        // A semicolon ends only an at-rule. In a selector list it is held like any other
        // character, so "a; b {" is one prelude up to its brace.
        at_statement(r);
    } else if (ch == '}') {
        pop_group(r);
        clear_held(r);
    } else {
        hold(r, ch);
    }
}

void
declarations_char(CssReader& r, char ch)
{
    if (r.block_depth > 0) {
        if (ch == '{')
            ++r.block_depth;
        else if (ch == '}' && --r.block_depth == 0)
            clear_held(r);
        return;
    }
    if (ch == '{') {
        // A rule nested in the block: passed over.
        r.block_depth = 1;
        // What was held is the nested rule's selector, together with any declaration before it
        // that had no semicolon; it must not run into the next declaration.
        clear_held(r);
    } else if (ch == ';') {
        end_declaration(r);
    } else if (ch == '}') {
        end_style_rule(r);
    } else {
        hold(r, ch);
    }
}

void
structural_char(CssReader& r, char ch)
{
    switch (r.part) {
    case CssReader::Part::prelude:
        prelude_char(r, ch);
        return;
    case CssReader::Part::declarations:
        declarations_char(r, ch);
        return;
    case CssReader::Part::skipped_block:
        if (ch == '{')
            ++r.block_depth;
        else if (ch == '}' && --r.block_depth == 0)
            r.part = CssReader::Part::prelude;
        return;
    }
}

// A character of a string or an escape: held as it stands.
void
literal_char(CssReader& r, char ch)
{
    // Strings and escapes come here and not to structural_char, so a `}` in `content: "}"` closes
    // nothing. Inside passed-over blocks they need not be held either.
    if (r.part != CssReader::Part::skipped_block && !(r.part == CssReader::Part::declarations && r.block_depth > 0))
        hold(r, ch);
}

void
lex_char(CssReader& r, char ch)
{
    using Lex = CssReader::Lex;
    switch (r.lex) {
    case Lex::normal:
        if (ch == '/') {
            r.lex = Lex::slash;
        } else if (ch == '"' || ch == '\'') {
            r.lex = Lex::string;
            r.quote = ch;
            literal_char(r, ch);
        } else if (ch == '\\') {
            r.lex = Lex::escape;
            literal_char(r, ch);
        } else {
            structural_char(r, ch);
        }
        return;
    case Lex::slash:
        if (ch == '*') {
            r.lex = Lex::comment;
            return;
        }
        r.lex = Lex::normal;
        structural_char(r, '/');
        lex_char(r, ch);
        return;
    case Lex::comment:
        if (ch == '*')
            r.lex = Lex::comment_star;
        return;
    case Lex::comment_star:
        r.lex = ch == '/' ? Lex::normal : ch == '*' ? Lex::comment_star : Lex::comment;
        return;
    case Lex::string:
        // A line end ends a string left open: a bad string, as CSS reads it.
        literal_char(r, ch);
        if (ch == r.quote || ch == '\n')
            r.lex = Lex::normal;
        else if (ch == '\\')
            r.lex = Lex::string_escape;
        return;
    case Lex::string_escape:
        // Whatever follows the backslash is held without being compared to the quote, so `\"` does
        // not end the string.
        literal_char(r, ch);
        r.lex = Lex::string;
        return;
    case Lex::escape:
        literal_char(r, ch);
        r.lex = Lex::normal;
        return;
    }
}

}  // namespace

void
start_css(CssReader& reader, StyleSheet& sheet, ImportTaker* imports)
{
    // All state is reset, `sheet_grows` included, so that flag has to be set after this call. The
    // sheet is only pointed to and must outlive the reading.
    reader = CssReader{};
    reader.sheet = &sheet;
    reader.imports = imports;
}

void
read_css(CssReader& reader, const unsigned char* bytes, size_t size)
{
    // All state between characters is in the reader, so a piece may end inside a comment, a string
    // or an escape.
    for (size_t i = 0; i < size; ++i)
        lex_char(reader, static_cast<char>(bytes[i]));
}

void
finish_css(CssReader& reader)
{
    // A slash at the very end is still waiting for its next character.
    if (reader.lex == CssReader::Lex::slash)
        structural_char(reader, '/');
    reader.lex = CssReader::Lex::normal;
    if (reader.part == CssReader::Part::declarations) {
        reader.block_depth = 0;
        end_style_rule(reader);
    }
    clear_held(reader);
    reader.held.shrink_to_fit();
    reader.selectors.shrink_to_fit();
    if (!reader.sheet_grows)
        finish_sheet(*reader.sheet);
}

bool
import_address(std::string_view prelude, std::string& address, std::string_view& media)
{
    prelude = trim_css_space(prelude);
    // `end` is where the media begin, and 0 means that no "url(" was found. For `url("a.css")
    // screen` the bracket is at 11, so `end` becomes 12; for `'a.css' screen` the closing quote at
    // 6 makes it 7.
    size_t end = 0;
    std::string_view inside;
    if (starts_ascii_lower(prelude, "url(")) {
        end = prelude.find(')');
        if (end == std::string_view::npos)
            return false;
        inside = trim_css_space(prelude.substr(4, end - 4));
        ++end;
    } else {
        inside = prelude;
    }
    if (!inside.empty() && (inside.front() == '"' || inside.front() == '\'')) {
        size_t close = inside.find(inside.front(), 1);
        if (close == std::string_view::npos)
            return false;
        if (end == 0)
            end = close + 1;
        inside = inside.substr(1, close - 1);
    } else if (end == 0) {
        // With neither "url(" nor a quote there is no address to take.
        return false;
    }
    address.assign(inside);
    media = trim_css_space(prelude.substr(end));
    // `layer(...)` and `supports(...)` before the media are passed over.
    while (starts_ascii_lower(media, "layer") || starts_ascii_lower(media, "supports(")) {
        size_t close = media.find(')');
        size_t space = media.find(' ');
        // A bare "layer" ends at the next space, the other forms at their bracket: "layer(base)
        // screen" and "layer screen" both leave "screen". With nothing to cut at, as in "layer"
        // alone, the media are empty.
        size_t cut = starts_ascii_lower(media, "layer(") || starts_ascii_lower(media, "supports(") ? close : space;
        if (cut == std::string_view::npos) {
            media = {};
            break;
        }
        media = trim_css_space(media.substr(cut + 1));
    }
    return !address.empty();
}
