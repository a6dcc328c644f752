// Whether the clean mode takes its fast paths: the short cuts through the
// data state, the tags that change nothing and the references written in
// full.  Each gives what the tokenizer's states give; with the flag off
// the states alone read the page, which is how the differential fuzz
// target checks that they agree.  On unless a test or a fuzz target turns
// it off.
#pragma once

inline bool clean_fast_paths = true;
