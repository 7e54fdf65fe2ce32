/*
 * Maps font names to file paths and works out which fallback font files exist. The work is lazy:
 * the setters only store their input and mark the results as stale, and the next lookup walks the
 * folders or resolves the slots again. One scan fills two indexes, by file name and by family key.
 * The fallback list reads the first, resolveSystemFont() both.
 */
#include "text/FontLocator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/Log.h"
#include "files/Files.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

/// "DejaVu Sans", "dejavu-sans" and "DejaVuSans" name the same family.
std::string familyKey(const std::string& name) {
    std::string key;
    for (unsigned char c : name)
        if (std::isalnum(c)) key += static_cast<char>(std::tolower(c));
    return key;
}

bool isFontFile(const fs::path& path) {
    const std::string ext = lower(path.extension().string());
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<FontLocator::Candidates> defaultSlots() {
    // Order matters: the first font that has a glyph draws it. DejaVu matches Latin text best; the CJK
    // collection also carries Latin, so it comes last.
    return {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "NotoNaskhArabic-Regular.ttf",
         "NotoSansArabicUI-Regular.ttf"},
        {"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "NotoSansThaiUI-Regular.ttf",
         "NotoSerifThai-Regular.ttf"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular.otf",
         "DroidSansFallbackFull.ttf", "wqy-microhei.ttc"},
    };
}

std::vector<std::string> defaultDirectories() {
    return {"/usr/share/fonts", "/usr/local/share/fonts"};
}

} // namespace

FontLocator& FontLocator::instance() {
    static FontLocator locator;
    return locator;
}

FontLocator::FontLocator() { resetToDefaults(); }

// Only the part after the last slash counts; with no slash, npos + 1 wraps to 0 and keeps the
// whole name. NotoSansCJK-Regular.ttc gives cjkFace_, while NotoSansCJKsc-Regular.otf gives 0
// because it is not a .ttc.
int FontLocator::faceFor(const std::string& file) const {
    const std::string name = file.substr(file.find_last_of('/') + 1);
    return name.rfind("NotoSansCJK", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".ttc") == 0
               ? cjkFace_
               : 0;
}

void FontLocator::setFallbackFonts(std::vector<Candidates> slots) {
    slots_ = std::move(slots);
    fallbacksResolved_ = false;
}

// The fallback files may come from a scan, so new folders make both results stale.
void FontLocator::setFontDirectories(std::vector<std::string> dirs) {
    dirs_ = std::move(dirs);
    scanned_ = false;
    fallbacksResolved_ = false;
}

void FontLocator::resetToDefaults() {
    cjkFace_ = 0;
    setFallbackFonts(defaultSlots());
    setFontDirectories(defaultDirectories());
}

void FontLocator::scanIfNeeded() {
    if (scanned_) return;
    // Set before the walk, so a missing folder is not retried; fonts installed later are seen only
    // after setFontDirectories().
    scanned_ = true;
    byFileName_.clear();
    byFamily_.clear();
    for (const std::string& dir : dirs_) {
        std::error_code ec;
        fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
        // An error from increment() ends this folder's walk and the next folder goes on; one from
        // is_regular_file() skips just that entry, because increment() sets ec anew.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || !isFontFile(it->path())) continue;
            const std::string path = it->path().string();
            // emplace keeps the first entry, so an earlier folder in dirs_ wins when a name occurs
            // twice.
            byFileName_.emplace(lower(it->path().filename().string()), path);
            byFamily_.emplace(familyKey(it->path().stem().string()), path);
        }
    }
}

std::string FontLocator::findInFontDirectories(const std::string& fileName) {
    scanIfNeeded();
    auto it = byFileName_.find(lower(fs::path(fileName).filename().string()));
    return it == byFileName_.end() ? std::string() : it->second;
}

const std::vector<std::string>& FontLocator::fallbackFiles() {
    if (fallbacksResolved_) return fallbackFiles_;
    fallbacksResolved_ = true;
    fallbackFiles_.clear();
    std::string missing;
    for (const Candidates& slot : slots_) {
        std::string found;
        for (const std::string& candidate : slot) {
            found = (candidate.starts_with('/') && isRegularFile(candidate)) ? candidate
                                                                             : findInFontDirectories(candidate);
            if (!found.empty()) break;
        }
        if (found.empty()) {
            // A slot is reported by its first candidate; an empty slot is passed over silently.
            if (!slot.empty()) missing += (missing.empty() ? "" : ", ") + fs::path(slot.front()).filename().string();
        } else if (std::find(fallbackFiles_.begin(), fallbackFiles_.end(), found) == fallbackFiles_.end()) {
            // Two slots can resolve to the same file, which is listed once at its first position.
            fallbackFiles_.push_back(found);
        }
    }
    if (!missing.empty()) log("FontLocator::fallbackFiles() - fallback fonts not found, skipped: %s", missing.c_str());
    return fallbackFiles_;
}

std::string FontLocator::resolveSystemFont(const std::string& name) {
    if (name.empty()) return {};
    if (std::string path = Files::instance().fullPathForFilename(name); !path.empty()) return path;
    if (std::string path = findInFontDirectories(name); !path.empty()) return path;
    scanIfNeeded();
    // A family name: the plain face first, then its regular weight.
    const std::string key = familyKey(fs::path(name).has_extension() ? fs::path(name).stem().string() : name);
    // "Noto Sans Thai" gives the key notosansthai, then notosansthairegular, which finds
    // NotoSansThai-Regular.ttf.
    for (const std::string& k : {key, key + "regular"}) {
        if (auto it = byFamily_.find(k); it != byFamily_.end()) return it->second;
    }
    return {};
}

} // namespace eng
