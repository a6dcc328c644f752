// A sink of the clean tokenizer that records what it is handed, for the
// tests of the tokenizer on its own: text (with the characters of
// references as UTF-8) merged into runs, and tags by element name, "?" for
// a name the element table does not know.  It asks for no raw text after a
// tag, as a tokenizer without a tree builder reads on.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "encoding/utf8_decoder.h"
#include "html/tag_token.h"
#include "html/tokenize.h"

struct RecordedToken {
    bool is_tag = false;
    std::string text;  // the text, or the tag's name
    bool closing = false;
    bool self_closing = false;
    bool has_value = false;  // the element's kept attribute, when present
    std::string value;

    bool operator==(const RecordedToken&) const = default;
};

inline std::ostream&
operator<<(std::ostream& out, const RecordedToken& token)
{
    if (!token.is_tag)
        return out << '"' << token.text << '"';
    out << '<' << (token.closing ? "/" : "") << token.text;
    if (token.has_value)
        out << " =\"" << token.value << '"';
    return out << (token.self_closing ? "/>" : ">");
}

using TokenList = std::vector<RecordedToken>;

inline void
record_text(TokenList& tokens, const std::string& text)
{
    if (text.empty())
        return;
    if (tokens.empty() || tokens.back().is_tag)
        tokens.push_back(RecordedToken{});
    tokens.back().text += text;
}

inline RecordedToken
tag_token(std::string name, bool closing = false, bool self_closing = false)
{
    RecordedToken token;
    token.is_tag = true;
    token.text = std::move(name);
    token.closing = closing;
    token.self_closing = self_closing && !closing;
    return token;
}

struct TokenRecorder {
    TokenList tokens;
    bool foreign = false;  // whether CDATA sections are read
    size_t markup_count = 0;
    bool ended = false;

    void text(const unsigned char* text, size_t size) { record_text(tokens, std::string(text, text + size)); }
    void character(char32_t cp)
    {
        unsigned char bytes[4] = {};
        size_t size = encode_utf8(cp, bytes);
        record_text(tokens, std::string(reinterpret_cast<const char*>(bytes), size));
    }
    void markup() { ++markup_count; }
    TextContent tag(TagToken& tag)
    {
        RecordedToken token =
            tag_token(tag.element != nullptr ? std::string(tag.element->name) : "?", tag.closing, tag.self_closing);
        token.has_value = tag.value.present;
        token.value = std::string(tag.value.view());
        tokens.push_back(token);
        return {};
    }
    bool in_foreign_content() const { return foreign; }
    void end() { ended = true; }
};

// The tokens of `input` read from `content` on, in buffers of `chunk` bytes
// (0: whole), links' targets kept, by the build `speed` of the tokenizer.
template <Speed speed = Speed::fast>
TokenList
record_tokens(const std::string& input, size_t chunk, const TextContent& content = {}, bool foreign = false)
{
    TokenRecorder recorder;
    recorder.foreign = foreign;
    Tokenizer<TokenRecorder, speed> tokenizer;
    start_tokenizer(tokenizer, recorder, true, content);
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    size_t step = chunk == 0 ? input.size() : chunk;
    for (size_t at = 0; at < input.size(); at += step) {
        // Each buffer on its own, so that a read past its end is caught.
        size_t size = std::min(step, input.size() - at);
        std::vector<unsigned char> buffer(bytes + at, bytes + at + size);
        tokenize(tokenizer, buffer.data(), buffer.data() + size);
    }
    finish_tokenizer(tokenizer);
    return recorder.tokens;
}
