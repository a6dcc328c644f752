// The scores of --main's blocks (see main_scores.h).
#include "layout/main_scores.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "html/html_elements.h"
#include "html/named_elements.h"
#include "untag/line_writer.h"
#include "untag/platform.h"

namespace {

// The least text of a paragraph that counts, and of a block that is written
// as the page's main content; bytes of the clean text.
constexpr size_t kMinParagraph = 25;
constexpr size_t kMinMainText = 200;
// A block whose text is more links than this is cut out of the block written.
constexpr double kMaxLinkShare = 0.5;

constexpr std::string_view kGoodWords[] = {"article", "content", "entry", "main", "post",
                                           "text",    "story",   "body",  "blog"};
constexpr std::string_view kBadWords[] = {"comment", "sidebar", "footer", "related",  "share",    "social", "sponsor",
                                          "promo",   "widget",  "banner", "masthead", "meta",     "tags",   "nav",
                                          "menu",    "header",  "popup",  "cookie",   "subscribe"};

// The weight of a class or id value by its words, read in lower case from
// its first kMaxWeighed bytes.
constexpr size_t kMaxWeighed = 256;

int16_t
weight_of(std::string_view names)
{
    char lower[kMaxWeighed];
    size_t size = std::min(names.size(), kMaxWeighed);
    for (size_t i = 0; i < size; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(names[i])));
    std::string_view text(lower, size);
    auto holds = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
    int16_t weight = 0;
    if (std::any_of(std::begin(kBadWords), std::end(kBadWords), holds))
        weight -= 25;
    if (std::any_of(std::begin(kGoodWords), std::end(kGoodWords), holds))
        weight += 25;
    return weight;
}

int16_t
class_weight(const TagToken& tag)
{
    const StyleAttributes* styling = tag.styling;
    if (styling == nullptr)
        return 0;
    int16_t weight = 0;
    for (StyleValue which : {kClassValue, kIdValue})
        if ((styling->present & (1U << which)) != 0)
            weight = static_cast<int16_t>(weight + weight_of(styling->values[which].view()));
    return weight;
}

int16_t
element_weight(const ElementEntry* element)
{
    if (element == el::kArticle || element == el::kMain)
        return 25;
    if (element == el::kDiv || element == el::kSection)
        return 5;
    if (element == el::kPre || element == el::kTd || element == el::kBlockquote)
        return 3;
    return 0;
}

// Where the next text goes in the page's text.
size_t
text_position(const MainScores& scores)
{
    RunState& run = *scores.run;
    size_t pending = effective_line_length(run) != 0 ? static_cast<size_t>(run.line_writer.column) : 0;
    return scores.held.bytes.size() + run.output_file.used + pending;
}

// The commas of the page's text from `start` to `end`: the held bytes and
// those still in the output's buffer.
size_t
commas_between(const MainScores& scores, size_t start, size_t end)
{
    const std::string& held = scores.held.bytes;
    size_t commas = 0;
    for (size_t i = start; i < end && i < held.size(); ++i)
        commas += held[i] == ',';
    const TextOutput& out = scores.run->output_file;
    for (size_t i = std::max(start, held.size()); i < end && i - held.size() < out.used; ++i)
        commas += out.buffer[i - held.size()] == ',';
    return commas;
}

// Elements whose text is a paragraph of their parent's, as <p> is; text
// straight in any other block is a paragraph of that block.
bool
holds_paragraph(const ElementEntry* e)
{
    return e == el::kP || e == el::kPre || e == el::kTd || e == el::kBlockquote || e == el::kLi;
}

// The text since the last block's edge is a paragraph: its score goes to
// the block that holds it, half to that block's parent, a sixth above.
void
end_paragraph(MainScores& scores, size_t end)
{
    size_t start = scores.paragraph_start;
    size_t links = scores.link_bytes - scores.paragraph_links;
    scores.paragraph_start = end;
    scores.paragraph_links = scores.link_bytes;
    if (end < start + kMinParagraph || scores.open.empty())
        return;
    size_t length = end - start;
    // A line of links (a menu, a list of headlines) is no paragraph.
    if (links * 2 > length)
        return;
    double score = 1.0 + static_cast<double>(commas_between(scores, start, end)) +
                   std::min(static_cast<double>(length) / 100.0, 3.0);
    size_t holder = scores.open.size() - 1;
    while (holder > 0 &&
           (holds_paragraph(scores.open[holder].element) ||
            (scores.open[holder].element != nullptr && scores.open[holder].element->display == Display::inline_box)))
        --holder;
    static constexpr double kShares[] = {1.0, 0.5, 1.0 / 6};
    for (size_t level = 0; level < 3 && level <= holder; ++level) {
        ScoredBlock& above = scores.open[holder - level];
        above.score += score * kShares[level];
        above.scored = true;
    }
}

bool
is_block(const ElementEntry* element)
{
    return element != nullptr && element->display != Display::inline_box;
}

// A list, which a page's lists of links are.
bool
is_link_list(const ElementEntry* element)
{
    return element == el::kUl || element == el::kOl;
}

void
close_block(MainScores& scores, size_t end)
{
    ScoredBlock block = scores.open.back();
    scores.open.pop_back();
    if (block.element == el::kA && scores.open_links > 0)
        --scores.open_links;
    size_t length = end > block.start ? end - block.start : 0;
    if (length == 0)
        return;
    double links = static_cast<double>(scores.link_bytes - block.link_start);
    double density = std::min(links / static_cast<double>(length), 1.0);
    if (density > kMaxLinkShare && is_link_list(block.element) && scores.cuts.size() < kMaxCuts)
        scores.cuts.push_back({block.start, end});
    if (!block.scored || length < kMinMainText)
        return;
    double final_score = (block.score + block.weight) * (1.0 - density);
    if (!scores.found || final_score > scores.best_score) {
        scores.found = true;
        scores.best_score = final_score;
        scores.best_start = block.start;
        scores.best_end = end;
    }
}

void
write_held(TextOutput& out, const std::string& bytes, size_t start, size_t end)
{
    if (start < end)
        write_output_bytes(out, reinterpret_cast<const unsigned char*>(bytes.data()) + start, end - start);
}

// The held text from `start` to `end`, less the cuts inside it, each with
// the line ends after it (the line ends before it part what stays), and
// ended by one line end.
void
write_cut_text(TextOutput& out, MainScores& scores, size_t start, size_t end)
{
    const std::string& bytes = scores.held.bytes;
    auto is_line_end = [&](size_t at) { return bytes[at] == '\r' || bytes[at] == '\n'; };
    std::sort(scores.cuts.begin(), scores.cuts.end(), [](const TextCut& a, const TextCut& b) {
        return a.start < b.start || (a.start == b.start && a.end > b.end);
    });
    std::vector<TextCut> kept;
    size_t at = start;
    for (const TextCut& cut : scores.cuts) {
        size_t from = cut.start;
        while (from < cut.end && is_line_end(from))
            ++from;
        if (from < at || cut.end > end || from >= cut.end)
            continue;
        kept.push_back({at, from});
        at = cut.end;
        while (at < end && is_line_end(at))
            ++at;
    }
    kept.push_back({at, end});
    while (!kept.empty()) {
        TextCut& last = kept.back();
        while (last.end > last.start && is_line_end(last.end - 1))
            --last.end;
        if (last.end > last.start)
            break;
        kept.pop_back();
    }
    for (const TextCut& piece : kept)
        write_held(out, bytes, piece.start, piece.end);
    if (!kept.empty())
        write_output_bytes(out, reinterpret_cast<const unsigned char*>("\r\n"), 2);
}

// Back to the output's own target and line ends.
void
restore_output(HeldText& held)
{
    held.out->sink = held.target;
    held.out->lf_line_ends = held.target_lf;
}

}  // namespace

bool
HeldText::write_bytes(const unsigned char* data, size_t size)
{
    if (bytes.size() + size <= kMaxHeldText) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    // Past the bound: what is held and this go to the output as they are,
    // and the rest of the page after them.
    passing = true;
    restore_output(*this);
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (target_lf)
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    write_output_raw(*out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string().swap(bytes);
    if (console != nullptr)
        console_write(*console, "Page text past 64 MB: its whole text written, not its main content\n");
    return true;
}

void
start_main_scores(MainScores& scores, RunState& run)
{
    scores.run = &run;
    TextOutput& out = run.output_file;
    HeldText& held = scores.held;
    held.out = &out;
    held.console = run.line_writer.console;
    held.target = out.sink;
    held.target_lf = out.lf_line_ends;
    held.passing = false;
    held.bytes.clear();
    out.sink = &held;
    // Held as CR LF, the buffer's own form, so that its positions are the
    // held text's; the line ends are made LF as the choice is written.
    out.lf_line_ends = false;
    scores.open.clear();
    scores.link_bytes = 0;
    scores.open_links = 0;
    scores.body_start = 0;
    scores.body_seen = false;
    scores.found = false;
    scores.best_score = 0;
    scores.paragraph_start = 0;
    scores.paragraph_links = 0;
    scores.cuts.clear();
}

void
score_tag(MainScores& scores, const OpenElements& open, uint32_t pushes, const TagToken& tag)
{
    if (scores.held.passing)
        return;
    size_t opened = std::min<size_t>(open.pushes - pushes, open.depth);
    size_t kept = open.depth - opened;
    if (scores.open.size() <= kept && opened == 0)
        return;
    bool block_edge = false;
    for (size_t i = kept; i < scores.open.size(); ++i)
        block_edge = block_edge || is_block(scores.open[i].element);
    for (size_t i = kept; i < open.depth; ++i)
        block_edge = block_edge || is_block(open.entries[i].element);
    size_t at = text_position(scores);
    if (block_edge)
        end_paragraph(scores, at);
    while (scores.open.size() > kept)
        close_block(scores, at);
    for (size_t i = kept; i < open.depth; ++i) {
        const ElementEntry* element = open.entries[i].element;
        ScoredBlock block;
        block.element = element;
        block.start = at;
        block.link_start = scores.link_bytes;
        block.weight = static_cast<int16_t>(element_weight(element) + (i + 1 == open.depth ? class_weight(tag) : 0));
        scores.open.push_back(block);
        if (element == el::kA)
            ++scores.open_links;
        if (element == el::kBody && !scores.body_seen) {
            scores.body_seen = true;
            scores.body_start = at;
        }
    }
}

void
finish_main_scores(MainScores& scores)
{
    TextOutput& out = scores.run->output_file;
    HeldText& held = scores.held;
    if (held.passing)
        return;
    // What the buffer still holds is the end of the page's text.
    held.bytes.append(reinterpret_cast<const char*>(out.buffer), out.used);
    out.used = 0;
    size_t end = held.bytes.size();
    end_paragraph(scores, end);
    while (!scores.open.empty())
        close_block(scores, end);
    restore_output(held);
    if (!scores.found) {
        write_held(out, held.bytes, 0, end);
    } else {
        // A block begins after the line ends owed before it, and takes the
        // whole of a line it begins inside.
        size_t start = std::min(scores.best_start, end);
        while (start < end && (held.bytes[start] == '\r' || held.bytes[start] == '\n'))
            ++start;
        while (start > 0 && held.bytes[start - 1] != '\n')
            --start;
        // What came before the body (the title), and the empty line that
        // sets it apart, owed when the body began.
        size_t head = std::min(scores.body_start, start);
        write_held(out, held.bytes, 0, head);
        if (head > 0 && held.bytes[head - 1] != '\n')
            write_output_bytes(out, reinterpret_cast<const unsigned char*>("\r\n\r\n"), 4);
        write_cut_text(out, scores, start, std::min(scores.best_end, end));
    }
    std::string().swap(held.bytes);
}
