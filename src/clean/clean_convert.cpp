// The clean mode's conversion of one file: the page is read in its
// encoding, and each span of its text goes through the tokenizer, which
// hands the text and the tags to the layout.  Every file starts afresh.
#include "encoding/page_reader.h"
#include "html/tokenize.h"
#include "layout/layout_sink.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

namespace {

template <Speed speed>
void
convert_clean_page(TextInput& in)
{
    CleanLayout layout;
    LayoutSink<speed> sink;
    sink.layout = &layout;
    Tokenizer<LayoutSink<speed>, speed> tokenizer;
    start_tokenizer(tokenizer, sink, run_options.keep_urls);
    // One page at a time: its sheets' state is large, so it is kept once.
    static CssPage css;
    if (run_options.no_css == 0) {
        start_css_page(css, true, in.host_path.empty() ? nullptr : in.host, in.host_path);
        sink.css = &css;
        tokenizer.style_values.wanted = 1U << kStyleValue;
    }
    line_writer.breaks = LineBreaks::between_words;
    if (in.eof || in.fail || in.bad) {
        in.fail = true;
        return;
    }
    PageReader page;
    start_page(page, in);
    layout.page_bytes = page.single_byte;
    tokenizer.page_bytes = page.single_byte;
    const unsigned char* text;
    const unsigned char* end;
    while (read_page_text(page, text, end))
        tokenize(tokenizer, text, end);
    in.eof = true;
    in.fail = true;
    finish_tokenizer(tokenizer);
}

}  // namespace

void
convert_clean_stream(TextInput& in, ScanKind scan)
{
    if (scan == ScanKind::by_char)
        convert_clean_page<Speed::plain>(in);
    else
        convert_clean_page<Speed::fast>(in);
}
