// Reading a sheet file: opened as pages are, read in buffers into the
// sheet reader up to kMaxSheetBytes, its @import rules read in turn to a
// depth of kMaxImportDepth, a sheet that imports itself, or one that
// imports it, passed over.
#include "css/css_files.h"

#include <map>
#include <vector>

#include "css/css_media.h"
#include "css/css_page.h"
#include "css/css_reader.h"
#include "css/sheet_paths.h"
#include "untag/dos_host.h"

namespace {

// Shared by every page of the run. `rules` must stay the sum of the rules of the sheets in
// `sheets`; imported sheets are entries of their own, so each is counted once.
struct SheetCache {
    std::map<FileIdentity, std::shared_ptr<const StyleSheet>> sheets;
    // The host paths a cached sheet was opened by: a later page that links
    // it by one of them takes it without opening the file again.
    std::map<std::string, std::shared_ptr<const StyleSheet>> by_path;
    size_t rules = 0;
};

// Once this many paths are known, a new path to a cached sheet still works, but its file is opened
// each time to learn its identity.
constexpr size_t kMaxCachedPaths = 256;

SheetCache&
sheet_cache()
{
    static SheetCache cache;
    return cache;
}

// Collects the imports while the sheet is parsed, to be loaded after its file is closed. The text
// is copied because the read buffer is reused; imports past kMaxLinkedSheets are dropped.
struct ImportList : ImportTaker {
    std::vector<std::pair<std::string, std::string>> found;
    void take_import(std::string_view address, std::string_view media) override
    {
        if (found.size() < kMaxLinkedSheets)
            found.emplace_back(address, media);
    }
};

struct Loading {
    DosHost& host;
    size_t& opened;
    std::vector<FileIdentity> reading;  // the sheets whose imports are being read
};

std::shared_ptr<const StyleSheet> load(Loading& loading, const std::string& path);

// The sheet's bytes, up to kMaxSheetBytes; false on a read error.
bool
read_sheet(DosHost& host, HostFile file, StyleSheet& sheet, ImportList& imports)
{
    CssReader reader;
    start_css(reader, sheet, &imports);
    std::vector<unsigned char> buffer(size_t{16} * 1024);
    size_t total = 0;
    while (total < kMaxSheetBytes) {
        // The last request is cut down so that the total never passes kMaxSheetBytes. A short read
        // is not taken for the end; only a read of zero bytes is.
        size_t want = std::min(buffer.size(), kMaxSheetBytes - total);
        long got = host.read(file, buffer.data(), want);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        read_css(reader, buffer.data(), static_cast<size_t>(got));
        total += static_cast<size_t>(got);
    }
    // Also reached when the size limit stops the loop: what was read up to there is kept as the
    // sheet.
    finish_css(reader);
    return true;
}

void
read_imports(Loading& loading, const std::string& path, const ImportList& imports, StyleSheet& sheet)
{
    // load has already pushed this sheet, so the size is 1 for a linked sheet, and kMaxImportDepth
    // levels of imports are followed below it.
    if (loading.reading.size() > kMaxImportDepth)
        return;
    // Imports are relative to the importing sheet: "css/a.css" gives the folder "css/", and
    // "a.css" an empty one.
    size_t cut = path.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    for (const auto& [address, media] : imports.found) {
        std::string imported;
        if (!media_matches(media) || !resolve_sheet_path(folder, std::string(), address, imported))
            continue;
        std::shared_ptr<const StyleSheet> each = load(loading, imported);
        if (each != nullptr)
            sheet.imports.push_back(each);
    }
}

// Returns whether the sheet was kept. A refused sheet is still good for the page that asked for
// it.
bool
keep_in_cache(const FileIdentity& identity, const std::shared_ptr<const StyleSheet>& sheet)
{
    SheetCache& cache = sheet_cache();
    if (cache.sheets.size() >= kMaxCachedSheets || cache.rules + sheet->rules.size() > kMaxCachedRules ||
        sheet->over_limit)
        return false;
    cache.sheets.emplace(identity, sheet);
    cache.rules += sheet->rules.size();
    return true;
}

std::shared_ptr<const StyleSheet>
load(Loading& loading, const std::string& path)
{
    if (loading.opened >= kMaxLinkedSheets)
        return nullptr;
    // Counted before anything is looked up, so a cache hit or a failed open uses up one of the
    // page's kMaxLinkedSheets too.
    ++loading.opened;
    SheetCache& cache = sheet_cache();
    auto known = cache.by_path.find(path);
    if (known != cache.by_path.end())
        return known->second;
    DosHost& host = loading.host;
    HostFile file = host.open_input(path);
    if (file == kNoFile)
        return nullptr;
    OpenFileFacts facts;
    if (!host.file_facts(file, facts) || facts.kind != FileKind::regular) {
        host.close(file);
        return nullptr;
    }
    // Compared by identity, not by path, so a loop through another name of the same file is found.
    // If A imports B and B imports A, the second A gives nullptr and B is finished without it.
    for (const FileIdentity& each : loading.reading) {
        if (each == facts.identity) {
            host.close(file);
            return nullptr;
        }
    }
    auto cached = cache.sheets.find(facts.identity);
    if (cached != cache.sheets.end()) {
        host.close(file);
        if (cache.by_path.size() < kMaxCachedPaths)
            cache.by_path.emplace(path, cached->second);
        return cached->second;
    }
    auto sheet = std::make_shared<StyleSheet>();
    ImportList imports;
    bool read = read_sheet(host, file, *sheet, imports);
    host.close(file);
    if (!read)
        return nullptr;
    // On the list only while its imports load: two sheets side by side may both import a third.
    loading.reading.push_back(facts.identity);
    read_imports(loading, path, imports, *sheet);
    loading.reading.pop_back();
    std::shared_ptr<const StyleSheet> done = sheet;
    // Only a sheet held in `sheets` gets a path, so the limits on sheets and rules bound what
    // by_path keeps alive.
    if (keep_in_cache(facts.identity, done) && cache.by_path.size() < kMaxCachedPaths)
        cache.by_path.emplace(path, done);
    return done;
}

}  // namespace

std::shared_ptr<const StyleSheet>
load_sheet_file(DosHost& host, const std::string& path, size_t& opened)
{
    Loading loading{host, opened, {}};
    return load(loading, path);
}

void
clear_sheet_cache()
{
    sheet_cache().sheets.clear();
    sheet_cache().by_path.clear();
    // Has to be reset along with the maps, or the old total would keep new sheets out. Pages that
    // still hold a sheet keep it through their shared_ptr.
    sheet_cache().rules = 0;
}
