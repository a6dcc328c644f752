// The clean tokenizer on its own, through a recording sink: what it hands
// on for each input, whole and cut into buffers of every size of the case
// harness.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chunk_sizes.h"
#include "conversion_harness.h"
#include "token_recorder.h"

namespace {

// Expected text is listed as one token per run: "x</>y" is expected as the single text "xy",
// because dropped markup and buffer cuts must not split it.
RecordedToken
text(std::string content)
{
    RecordedToken token;
    token.text = std::move(content);
    return token;
}

RecordedToken
start(std::string name)
{
    return tag_token(std::move(name));
}

// has_value is set even when the value is empty, so that "<a href>", written start("a", ""), stays
// distinct from "<a name=x>", written start("a").
RecordedToken
start(std::string name, std::string value)
{
    RecordedToken token = tag_token(std::move(name));
    token.has_value = true;
    token.value = std::move(value);
    return token;
}

// There is no form with a value, since attributes of an end tag are dropped: "</a href=x>" is
// expected as end("a").
RecordedToken
end(std::string name)
{
    return tag_token(std::move(name), true);
}

RecordedToken
self_closing(std::string name)
{
    return tag_token(std::move(name), false, true);
}

RecordedToken
self_closing(std::string name, std::string value)
{
    RecordedToken token = start(std::move(name), std::move(value));
    token.self_closing = true;
    return token;
}

// How the text of a case is read from its start, as after a start tag of
// `element`.
TextContent
after(const char* element, TextMode mode, bool shown)
{
    return {mode, find_element(element), shown};
}

// The defaults of the last two fields suit input read as ordinary HTML from its start, so most
// cases give only input and expected tokens.
struct TokenCase {
    std::string input;
    TokenList expected;
    TextContent content = {};
    // Set for input read as foreign content, where a CDATA section runs to "]]>". Elsewhere
    // "<![CDATA[" opens a comment that ends at the first '>', which leaves "b]]>c" of
    // "<![CDATA[a>b]]>c" as text.
    bool foreign = false;
};

void
check_token_cases(const std::vector<TokenCase>& cases)
{
    for (const TokenCase& c : cases) {
        for (size_t chunk : kChunkSizes) {
            SCOPED_TRACE("input \"" + visible(c.input) + "\", chunk " + std::to_string(chunk));
            // Both builds are held to the written list and not to each other, so an error they
            // share still fails.
            EXPECT_EQ(record_tokens(c.input, chunk, c.content, c.foreign), c.expected);
            EXPECT_EQ(record_tokens<Speed::plain>(c.input, chunk, c.content, c.foreign), c.expected)
                << "the plain build";
        }
    }
}

TEST(CleanTokenizer, TextAndTags)
{
    // A '<' before a blank, a digit or the end of input is text. A tag cut off by the end of input
    // is dropped, yet a bare "</" stays as text. Names that are not known become "?", and "<br /
    // >" is not self-closing because a blank parts the '/' from the '>'.
    check_token_cases({
        {"", {}},
        {"plain text", {text("plain text")}},
        {"a<p>b</P>c", {text("a"), start("p"), text("b"), end("p"), text("c")}},
        {"<SPAN Class=x>t</span >", {start("span"), text("t"), end("span")}},
        {"<br/><br / >", {self_closing("br"), start("br")}},
        {"<custom-element>x</custom-element>", {start("?"), text("x"), end("?")}},
        {"<abcdefghijklmnopq>", {start("?")}},
        {"a < b <3 <", {text("a < b <3 <")}},
        {"a</", {text("a</")}},
        {"x</>y", {text("xy")}},
        {"x</ y>z", {text("xz")}},
        {"<?php echo 1 ?>z", {text("z")}},
        {"<!DOCTYPE html><p>", {start("p")}},
        {"a<p title=\"x>y\">b", {text("a"), start("p"), text("b")}},
        {"a<p class='", {text("a")}},
        {"a<p", {text("a")}},
    });
}

TEST(CleanTokenizer, OnlyTheKeptAttributeOfAnElementIsKept)
{
    // The first of two equal attributes wins, as "one" does here. In an unquoted value the '/'
    // belongs to the value, so alt=A/ gives "A/" and no self-closing tag; after a quoted value it
    // closes the tag. "&copy=2" stays as written because '=' follows the name.
    check_token_cases({
        {"<a href=\"x&amp;y\" title=t>", {start("a", "x&y")}},
        {"<a HREF='one' href=two>", {start("a", "one")}},
        {"<a name=x>", {start("a")}},
        {"<a href=>", {start("a", "")}},
        {"<a href>", {start("a", "")}},
        {"<img alt=A/>", {start("img", "A/")}},
        {"<img src=x alt='&lt;b&gt;'/>", {self_closing("img", "<b>")}},
        {"<ol start=\" 3\">", {start("ol", " 3")}},
        {"<p href=x>", {start("p")}},
        {"</a href=x>", {end("a")}},
        {"<a href=\"?x=1&copy=2&amp=3\">", {start("a", "?x=1&copy=2&amp=3")}},
        {"<a href=\"&copy;&copy\">", {start("a", "\xC2\xA9\xC2\xA9")}},
        {"<a hrefx=1 href=2>", {start("a", "2")}},
    });
}

TEST(CleanTokenizer, CharacterReferences)
{
    // The tokenizer hands on UTF-8, not ASCII: 128 is read as Windows-1252 and gives the three
    // bytes of U+20AC, while 0 and 0x110000 give U+FFFD. Leading zeros must not count towards
    // overflow.
    check_token_cases({
        {"&amp;&lt;&gt;", {text("&<>")}},
        {"&notit; &notin;", {text("\xC2\xACit; \xE2\x88\x89")}},
        {"&#65;&#x42;&#X43", {text("ABC")}},
        {"& &# &#x &#xZ &q", {text("& &# &#x &#xZ &q")}},
        {"&#128;&#0;&#x110000;", {text("\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD")}},
        {"&", {text("&")}},
        {"&am", {text("&am")}},
        {"&amp", {text("&")}},
        {"&#00000000000000000065;", {text("A")}},
    });
}

TEST(CleanTokenizer, CommentsEndWhereHtmlEndsThem)
{
    // "--!" ends a comment only with '>' right after it, so "<!--a--!-->" runs on to "-->".
    check_token_cases({
        {"<!--a--->b", {text("b")}},
        {"<!--a---->b", {text("b")}},
        {"<!--a--!>b", {text("b")}},
        {"<!--a--!-->b", {text("b")}},
        {"<!-->b", {text("b")}},
        {"<!--->b", {text("b")}},
        {"<!--a-b->c-->d", {text("d")}},
        {"<!--a", {}},
        {"<!-x>y", {text("y")}},
        {"<![CDATA[a>b]]>c", {text("b]]>c")}},
        {"<![CDATA[a>b]]]>c", {text("c")}, {}, true},
    });
}

TEST(CleanTokenizer, RcdataAndRawTextEndAtTheirElementsEndTag)
{
    TextContent title = after("title", TextMode::rcdata, true);
    TextContent style = after("style", TextMode::rawtext, false);
    TextContent xmp = after("xmp", TextMode::rawtext, true);
    // The end tag must match the whole name in any letter case: "</titlex>" and an unfinished
    // "</tit" remain text. Nothing ends plaintext, not even its own end tag.
    check_token_cases({
        {"a&amp;<b></titlex></title>c", {text("a&<b></titlex>"), end("title"), text("c")}, title},
        {"a</TITLE x=y>c", {text("a"), end("title"), text("c")}, title},
        {"a</tit", {text("a</tit")}, title},
        {"a<", {text("a<")}, title},
        {"p{}</style>c", {end("style"), text("c")}, style},
        {"&amp;<p></xmp>", {text("&amp;<p>"), end("xmp")}, xmp},
        {"</plaintext>&amp;", {text("</plaintext>&amp;")}, after("plaintext", TextMode::plaintext, true)},
    });
}

TEST(CleanTokenizer, ScriptDataEndsAtItsEndTagOutsideADoubleEscape)
{
    // Inside "<!--", a "<script>" starts the double escape, and the next "</script>" only leaves
    // it. "<!--<script>x</script>y" therefore yields no token, and a second "</script>" is needed
    // to end the element. "-->" also leaves the escape, and "<scripty>" does not start it.
    TextContent script = after("script", TextMode::script_data, false);
    check_token_cases({
        {"x</script>y", {end("script"), text("y")}, script},
        {"x</scriptx>y</script >z", {end("script"), text("z")}, script},
        {"<!--</script>y", {end("script"), text("y")}, script},
        {"<!--<script>x</script>y", {}, script},
        {"<!--<script>x</script>y</script>z", {end("script"), text("z")}, script},
        {"<!--<script>x--></script>z", {end("script"), text("z")}, script},
        {"<!--<scripty>x</script>z", {end("script"), text("z")}, script},
        {"<!--<script>x</scripty></script>y-->z</script>w", {end("script"), text("w")}, script},
    });
}

TEST(CleanTokenizer, EveryLessThanThatOpensMarkupIsMarked)
{
    TokenRecorder recorder;
    Tokenizer<TokenRecorder> tokenizer;
    start_tokenizer(tokenizer, recorder, true);
    // The tokenizer keeps only a raw pointer to the memo, so the memo has to outlive the
    // tokenizing and finishing below.
    auto memo = std::make_unique<ReferenceMemo>();
    tokenizer.reference.memo = memo.get();
    const std::string input = "a<!--x-->b<p>c < d</p>";
    tokenize(tokenizer, reinterpret_cast<const unsigned char*>(input.data()),
             reinterpret_cast<const unsigned char*>(input.data() + input.size()));
    finish_tokenizer(tokenizer);
    // The three are the comment, "<p>" and "</p>"; the '<' in "c < d" is text and is not counted.
    EXPECT_EQ(recorder.markup_count, 3u);
    EXPECT_TRUE(recorder.ended);
}

}  // namespace
