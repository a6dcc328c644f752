// The write-behind of the text output: a second thread that writes full
// buffers while the next one fills.
#pragma once

#include "untag/text_stream.h"

// Hands the full buffer of `out` to the thread and gives `out` a free one,
// waiting only while every other buffer is still to be written; false when
// the buffer is to be written in place instead.
bool write_behind(TextOutput& out);
// Waits until the thread has written all it was given; its failure sets bad.
void wait_for_write_behind(TextOutput& out);
// Waits, then ends the thread; `out` writes into its own buffer again.
void stop_write_behind(TextOutput& out);
