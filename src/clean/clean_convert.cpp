// The clean mode's conversion of one file: the page is read in its
// encoding, and each span of its text goes through the tokenizer, which
// hands the text and the tags to the layout.  Every file starts afresh.
#include "clean/clean_state.h"
#include "css/main_content.h"
#include "encoding/page_reader.h"
#include "html/tokenize.h"
#include "layout/layout_sink.h"
#include "layout/main_scores.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

namespace {

template <Speed speed>
void
convert_clean_page(RunState& run, DosHost& host, TextInput& in)
{
    CleanLayout layout{run};
    LayoutSink<speed> sink;
    sink.layout = &layout;
    Tokenizer<LayoutSink<speed>, speed> tokenizer;
    start_tokenizer(tokenizer, sink, run.options.keep_urls);
    // The run's clean state is lent to the page: the sheets' state is
    // large, so it is kept once.
    if (run.clean == nullptr)
        run.clean = std::make_shared<CleanState>();
    CleanState& kept = *run.clean;
    if (speed == Speed::fast)
        tokenizer.reference.memo = &kept.memo;
    CssPage& css = kept.page;
    bool page_sheets = run.options.no_css == 0;
    if (page_sheets || run.options.main_content != 0) {
        start_css_page(css, kept.sheets, host, in, run.sheet_base);
        css.page_sheets = page_sheets;
        sink.css = &css;
        if (page_sheets)
            tokenizer.style_values.wanted = 1U << kStyleValue;
    }
    if (run.options.main_content != 0) {
        add_page_sheet(css, main_content_sheet());
        css.main_words = true;
        engage_sheets(css, sink.rules);
        tokenizer.style_values.wanted |= (1U << kClassValue) | (1U << kIdValue);
    }
    run.line_writer.breaks = LineBreaks::between_words;
    if (in.eof || in.fail || in.bad) {
        in.fail = true;
        return;
    }
    MainScores scores;
    if (run.options.main_content != 0) {
        start_main_scores(scores, run);
        sink.main = &scores;
    }
    PageReader page;
    std::optional<Encoding> forced;
    if (run.options.page_encoding >= 0)
        forced = static_cast<Encoding>(run.options.page_encoding);
    start_page(page, in, forced);
    layout.page_bytes = page.single_byte;
    tokenizer.page_bytes = page.single_byte;
    const unsigned char* text;
    const unsigned char* end;
    while (read_page_text(page, text, end))
        tokenize(tokenizer, text, end);
    in.eof = true;
    in.fail = true;
    finish_tokenizer(tokenizer);
    if (sink.main != nullptr)
        finish_main_scores(scores);
}

}  // namespace

void
convert_clean_stream(RunState& run, DosHost& host, TextInput& in, ScanKind scan)
{
    if (scan == ScanKind::by_char)
        convert_clean_page<Speed::plain>(run, host, in);
    else
        convert_clean_page<Speed::fast>(run, host, in);
}
