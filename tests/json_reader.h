// A small JSON reader for test data: values, with strings as UTF-8 (a
// lone surrogate escape is written as U+FFFD, and marks the string with
// `has_surrogate`).  Throws std::runtime_error on bad JSON.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "encoding/utf8_decoder.h"

// Only the fields that belong to `kind` are filled, and the others keep their defaults. A value
// owns its text and its children, so it outlives the JSON it was read from.
struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    // An object's members: their names, and their values in the same order.
    std::vector<std::string> names;
    std::vector<JsonValue> values;
    bool has_surrogate = false;  // a string with a lone surrogate escape

    // The member `name` of an object, or nullptr.
    const JsonValue* find(const std::string& name) const
    {
        // The index is shared by `names` and `values`. With a repeated name the first member wins.
        // The pointer returned lasts only as long as this value lives unchanged.
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return &values[i];
        }
        return nullptr;
    }
};

// Reads by recursive descent in a single pass: read_value looks at one character and hands over to
// the reader for that kind, which calls read_value again for nested values. The readers for
// objects, arrays and strings expect `at_` on the opening character and leave it just past the
// closing one.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    // The text must hold exactly one value, with nothing but blanks around it. `at_` is not reset,
    // so a reader serves for one document.
    JsonValue read_document()
    {
        JsonValue value = read_value();
        skip_space();
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    // Being [[noreturn]], it can end a branch where the caller has no value to give. The position
    // is that of `at_`, which is already past the character when next() has read it.
    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(std::string("JSON: ") + what + " at byte " + std::to_string(at_));
    }

    void skip_space()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // Throws at the end of the text, which is also what ends the endless loops of read_items and
    // read_string on truncated input.
    char next()
    {
        if (at_ >= text_.size())
            fail("unexpected end");
        return text_[at_++];
    }

    bool take_word(const std::string& word)
    {
        // compare shortens the range at the end of the text, so a cut-off word is merely unequal.
        // `at_` moves only on a match, which lets read_value try one word after another.
        if (text_.compare(at_, word.size(), word) != 0)
            return false;
        at_ += word.size();
        return true;
    }

    JsonValue read_value()
    {
        skip_space();
        JsonValue value;
        if (at_ >= text_.size())
            fail("unexpected end");
        char ch = text_[at_];
        if (ch == '{') {
            read_object(value);
        } else if (ch == '[') {
            read_array(value);
        } else if (ch == '"') {
            value.kind = JsonValue::Kind::string;
            value.text = read_string(value.has_surrogate);
        } else if (take_word("true") || take_word("false")) {
            value.kind = JsonValue::Kind::boolean;
            // `at_` is just past the word here. Both words end in 'e', but only "true" has a 'u'
            // before it; "false" has an 's'.
            value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
        } else if (take_word("null")) {
            value.kind = JsonValue::Kind::null;
        } else {
            size_t used = 0;
            value.kind = JsonValue::Kind::number;
            // The 32 characters keep each number from copying the rest of the document, and `used`
            // tells how many of them stod took.
            value.number = std::stod(text_.substr(at_, 32), &used);
            at_ += used;
        }
        return value;
    }

    // The items of an object or an array, up to `close`: `read_item` reads
    // each.
    template <class ReadItem>
    void read_items(char close, ReadItem read_item)
    {
        ++at_;  // the opening bracket
        skip_space();
        if (at_ < text_.size() && text_[at_] == close) {
            ++at_;
            return;
        }
        // After a ',' another item is always read, so a closing bracket there does not end the
        // list.
        for (;;) {
            read_item();
            skip_space();
            char ch = next();
            if (ch == close)
                return;
            if (ch != ',')
                fail("expected ',' or the end of the list");
        }
    }

    void read_object(JsonValue& value)
    {
        value.kind = JsonValue::Kind::object;
        read_items('}', [&] {
            skip_space();
            if (at_ >= text_.size() || text_[at_] != '"')
                fail("expected a member name");
            // The mark is needed only for the call; a surrogate in a member name is not recorded
            // in the value.
            bool surrogate = false;
            value.names.push_back(read_string(surrogate));
            skip_space();
            if (next() != ':')
                fail("expected ':'");
            value.values.push_back(read_value());
        });
    }

    void read_array(JsonValue& value)
    {
        value.kind = JsonValue::Kind::array;
        read_items(']', [&] { value.items.push_back(read_value()); });
    }

    uint32_t read_hex4()
    {
        // Takes exactly four digits, shifting the earlier ones up by four bits each time: "20AC"
        // grows through 0x2, 0x20 and 0x20A to 0x20AC.
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char ch = next();
            value <<= 4;
            if (ch >= '0' && ch <= '9')
                value |= static_cast<uint32_t>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                value |= static_cast<uint32_t>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                value |= static_cast<uint32_t>(ch - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return value;
    }

    static void append_utf8(std::string& out, uint32_t cp)
    {
        unsigned char bytes[4] = {};
        size_t size = encode_utf8(cp, bytes);
        out.append(reinterpret_cast<const char*>(bytes), size);
    }

    // Sets `has_surrogate` but never clears it, so the caller passes in a false. Bytes outside
    // escapes are copied unchanged.
    std::string read_string(bool& has_surrogate)
    {
        ++at_;  // the opening quote
        std::string out;
        for (;;) {
            char ch = next();
            if (ch == '"')
                return out;
            if (ch != '\\') {
                out += ch;
                continue;
            }
            char escape = next();
            switch (escape) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = read_hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && text_.compare(at_, 2, "\\u") == 0) {
                    size_t saved = at_;
                    at_ += 2;
                    uint32_t low = read_hex4();
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        at_ = saved;
                }
                // A joined pair is at least 0x10000, so only a surrogate left alone, high or low,
                // falls in this range.
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    has_surrogate = true;
                append_utf8(out, cp);
                break;
            }
            default:
                out += escape;  // '"', '\\' and '/'
            }
        }
    }

    // Only a reference is kept, so the string must live until reading is done; a temporary lasts
    // just for the full expression that creates the reader.
    const std::string& text_;
    size_t at_ = 0;
};
