// html5lib's tokenizer tests, read from the pinned copy in tests/data/html5lib
// (its SOURCE names the commit, its LICENSE the terms), run against the clean tokenizer through the recording
// sink, whole and cut into buffers of every size of the case harness.
//
// The clean tokenizer hands on less than a full one, so both sides are
// compared as it sees them: text merged into runs (comments and DOCTYPEs
// are dropped), tags by their names where the element table knows them
// ("?" elsewhere), and of attributes only the one an element keeps.
// Cases it does not model are skipped, and counted:
//  - a NUL or a CR in the input: the input stream's preprocessing, which
//    replaces and joins them, is the layout's business here;
//  - doubled escapes and lone surrogates, which are no UTF-8 input;
//  - the script data and CDATA section states: their text is never shown,
//    so the tokenizer hands none on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "chunk_sizes.h"
#include "conversion_harness.h"
#include "html/attribute_table.h"
#include "json_reader.h"
#include "token_recorder.h"

#ifndef UNTAG_HTML5LIB_TOKENIZER_DIR
#define UNTAG_HTML5LIB_TOKENIZER_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

std::string
read_whole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the tokenizer reads the case's input as, in `state`; false for a
// state it does not model.  `unknown_end` stands for an element whose end
// tag never comes.
bool
content_for_state(const std::string& state, const ElementEntry* last_start_tag, TextContent& content)
{
    static const ElementEntry kNoEndTag{"\x01", Display::inline_box};
    const ElementEntry* element = last_start_tag != nullptr ? last_start_tag : &kNoEndTag;
    if (state == "Data state")
        content = {};
    else if (state == "PLAINTEXT state")
        content = {TextMode::plaintext, find_element("plaintext"), true};
    else if (state == "RCDATA state")
        content = {TextMode::rcdata, element, true};
    else if (state == "RAWTEXT state")
        content = {TextMode::rawtext, element, true};
    else
        return false;
    return true;
}

// The tokens html5lib expects, as the recorder records them.
TokenList
expected_tokens(const JsonValue& output, const ElementEntry* last_start_tag)
{
    TokenList tokens;
    for (const JsonValue& token : output.items) {
        const std::string& kind = token.items.at(0).text;
        if (kind == "Character") {
            record_text(tokens, token.items.at(1).text);
            continue;
        }
        if (kind != "StartTag" && kind != "EndTag")
            continue;
        const std::string& name = token.items.at(1).text;
        bool closing = kind == "EndTag";
        const ElementEntry* element = find_element(name);
        if (element == nullptr && closing && last_start_tag != nullptr && name == last_start_tag->name)
            element = last_start_tag;
        bool self_closing = !closing && token.items.size() > 3 && token.items[3].boolean;
        RecordedToken tag = tag_token(element != nullptr ? name : "?", closing, self_closing);
        if (element != nullptr && !closing && element->kept != KeptAttribute::none) {
            const JsonValue* value = token.items.at(2).find(std::string(kept_attribute_name(element->kept)));
            tag.has_value = value != nullptr;
            if (value != nullptr)
                tag.value = value->text;
        }
        tokens.push_back(tag);
    }
    return tokens;
}

// Why a case is skipped, and how many were.
enum Skip { kPreprocessing, kEscapes, kStates, kSkipReasons };

struct Tally {
    size_t run = 0;
    size_t failed = 0;
    size_t skipped[kSkipReasons] = {};
};

void
run_case(const JsonValue& test, const std::string& file, Tally& tally)
{
    const JsonValue& input = *test.find("input");
    const JsonValue* doubled = test.find("doubleEscaped");
    if ((doubled != nullptr && doubled->boolean) || input.has_surrogate) {
        ++tally.skipped[kEscapes];
        return;
    }
    if (input.text.find('\0') != std::string::npos || input.text.find('\r') != std::string::npos) {
        ++tally.skipped[kPreprocessing];
        return;
    }
    const JsonValue* last = test.find("lastStartTag");
    const ElementEntry* last_start_tag = last != nullptr ? find_element(last->text) : nullptr;
    // An element the table does not know stands in under its own name.
    ElementEntry unknown{last != nullptr ? std::string_view(last->text) : std::string_view(), Display::inline_box};
    if (last != nullptr && last_start_tag == nullptr)
        last_start_tag = &unknown;
    std::vector<std::string> states = {"Data state"};
    if (const JsonValue* initial = test.find("initialStates")) {
        states.clear();
        for (const JsonValue& state : initial->items)
            states.push_back(state.text);
    }
    TokenList expected = expected_tokens(*test.find("output"), last_start_tag);
    for (const std::string& state : states) {
        TextContent content;
        if (!content_for_state(state, last_start_tag, content)) {
            ++tally.skipped[kStates];
            continue;
        }
        ++tally.run;
        for (size_t chunk : kChunkSizes) {
            // Both builds of the tokenizer; a failure shows the first that
            // differs.
            TokenList got = record_tokens(input.text, chunk, content);
            if (got == expected)
                got = record_tokens<Speed::plain>(input.text, chunk, content);
            if (got == expected)
                continue;
            if (++tally.failed <= 20)
                ADD_FAILURE() << file << ": " << test.find("description")->text << " (" << state << ", chunk " << chunk
                              << ")\n  input \"" << visible(input.text) << "\"\n  got " << testing::PrintToString(got)
                              << "\n  expected " << testing::PrintToString(expected);
            break;
        }
    }
}

TEST(Html5libTokenizer, CasesTheCleanTokenizerModels)
{
    const fs::path folder = UNTAG_HTML5LIB_TOKENIZER_DIR;
    ASSERT_TRUE(fs::is_directory(folder)) << "html5lib's tokenizer tests are not at '" << folder.string() << "'";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".test")
            files.push_back(entry.path());
    }
    ASSERT_FALSE(files.empty()) << "no .test files in " << folder.string();
    Tally tally;
    for (const fs::path& file : files) {
        JsonValue document = JsonReader(read_whole(file)).read_document();
        const JsonValue* tests = document.find("tests");
        if (tests == nullptr)
            continue;
        for (const JsonValue& test : tests->items)
            run_case(test, file.filename().string(), tally);
    }
    EXPECT_EQ(tally.failed, 0u);
    EXPECT_GT(tally.run, 0u);
    std::cout << "html5lib tokenizer cases: " << tally.run << " run; skipped: " << tally.skipped[kPreprocessing]
              << " with a NUL or CR, " << tally.skipped[kEscapes] << " with doubled escapes or lone surrogates, "
              << tally.skipped[kStates] << " in the script data or CDATA section state\n";
}

}  // namespace
