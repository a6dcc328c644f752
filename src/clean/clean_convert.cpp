// The clean mode's conversion of one file: each buffer of delivered
// characters goes through the tokenizer, which lays out the text.  Every
// file starts afresh.
#include "clean_tokenizer.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/text_stream.h"

void
convert_clean_stream(TextInput& in)
{
    CleanLayout layout;
    CleanTokenizer tokenizer;
    start_tokenizer(tokenizer, layout);
    line_writer.indent = 0;
    if (in.eof || in.fail || in.bad) {
        in.fail = true;
        return;
    }
    while (in.next < in.limit || fill_input(in)) {
        tokenize(tokenizer, in.next, in.limit);
        in.next = in.limit;
    }
    in.eof = true;
    in.fail = true;
    finish_tokenizer(tokenizer);
}
