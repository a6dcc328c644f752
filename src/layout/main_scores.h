// The choice of a page's main content: the clean text of the page is held
// while it is laid out, and scored the way a reader picks an article out
// of a page.  The text between two blocks' edges is a paragraph of the
// block that holds it: the block gets a score for its length and its
// commas, the block's parent half of it, the block above a sixth.  A block
// that closes is weighed: its score, with its element's and its class and
// id words' weight ("article" for, "sidebar" against), times the share of
// its text that is no link text.  At the end of the page the best block is
// written, after what came before the body (the title), less the lists
// inside it that are mostly links.  A page with no block worth the name is
// written whole, as is one whose text outgrows kMaxHeldText: past it the
// text goes out as it comes, with a warning, so memory stays bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html/open_elements.h"
#include "html/tag_token.h"
#include "untag/text_stream.h"

inline constexpr size_t kMaxHeldText = size_t{64} << 20;

// The page's text as the layout writes it, held in place of the output.
struct HeldText final : ByteSink {
    TextOutput* out = nullptr;
    ByteSink* target = nullptr;  // the output's own sink, if any
    bool target_lf = false;      // the output's line ends
    std::string bytes;
    bool passing = false;  // past the bound: the text goes on to the output
    bool write_bytes(const unsigned char* data, size_t size) override;
    Reason write_failure() const override { return {}; }
};

// An open element, as far as its score goes.
struct ScoredBlock {
    const ElementEntry* element = nullptr;
    size_t start = 0;       // where its text begins in the page's text
    size_t link_start = 0;  // the link text placed before it
    double score = 0;
    int16_t weight = 0;  // its class and id words
    bool scored = false;
};

// A stretch of the page's text left out of whatever block is written.
struct TextCut {
    size_t start = 0;
    size_t end = 0;
};

// The most cuts a page keeps; past it the later link lists stay in.
inline constexpr size_t kMaxCuts = size_t{1} << 16;

struct MainScores {
    HeldText held;
    std::vector<ScoredBlock> open;
    size_t link_bytes = 0;       // of the text placed inside links
    size_t open_links = 0;       // the <a> elements open
    size_t paragraph_start = 0;  // where the text since the last block's edge begins
    size_t paragraph_links = 0;  // the link text placed before it
    size_t body_start = 0;       // where the body's text begins
    bool body_seen = false;
    double best_score = 0;
    size_t best_start = 0;
    size_t best_end = 0;
    bool found = false;
    // Blocks that are mostly links (lists of headlines, of topics, of
    // pages), in the order they closed.
    std::vector<TextCut> cuts;
};

// Holds what the output takes from here on.
void start_main_scores(MainScores& scores, TextOutput& out);
// After a tag: the elements it closed are scored, those it opened
// tracked; `pushes` is the open elements' count of pushes before it.
void score_tag(MainScores& scores, const OpenElements& open, uint32_t pushes, const TagToken& tag);
// The text of the page: inside a link it counts against the blocks that
// hold it.
inline void
score_text(MainScores& scores, size_t size)
{
    if (scores.open_links != 0)
        scores.link_bytes += size;
}
// At the end of the page, its layout finished: the choice is written.
void finish_main_scores(MainScores& scores, TextOutput& out);
