/*
 * Maps font names and fallback slots to paths of installed files. Lookups by name go through two
 * indexes that scanIfNeeded() builds on the first search of the font folders, one by file name and
 * one by family. fallbackFiles() resolves the slots once per weight and keeps the result, while
 * resolveSystemFont() searches anew on each call and remembers only which names it has logged. The
 * setters just drop what depends on the changed setting, and the next lookup rebuilds it.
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
    // Unsigned, because isalnum() and tolower() are undefined for negative values, which bytes of
    // UTF-8 names can be as plain char.
    for (unsigned char c : name)
        if (std::isalnum(c)) key += static_cast<char>(std::tolower(c));
    return key;
}

bool isFontFile(const fs::path& path) {
    const std::string ext = lower(path.extension().string());
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

bool isRegularFile(const std::string& path) {
    // With an error code, a path that cannot be read counts as no file instead of throwing.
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

/// The files that draw the faces the game asks for by name, the first installed one wins: ones shaped like
/// the named face first (Liberation keeps the widths of the well-known sans faces), then ones that are
/// always there.
struct NamedFace {
    // Compared through familyKey(), so "helvetica-neue" finds "Helvetica Neue" too.
    const char* name;
    FontLocator::Candidates regular, bold;
};

const std::vector<NamedFace>& namedFaces() {
    static const FontLocator::Candidates sans = {"LiberationSans-Regular.ttf", "NotoSans-Regular.ttf", "DejaVuSans.ttf"};
    static const FontLocator::Candidates sansBold = {"LiberationSans-Bold.ttf", "NotoSans-Bold.ttf", "DejaVuSans-Bold.ttf"};
    static const std::vector<NamedFace> faces = {
        {"Arial", sans, sansBold},
        {"Helvetica", sans, sansBold},
        {"Helvetica Neue", sans, sansBold},
        {"DejaVu Sans", {"DejaVuSans.ttf"}, {"DejaVuSans-Bold.ttf"}},
    };
    return faces;
}

/// The bold face's file name beside a regular one's.
std::string boldSibling(const std::string& file) {
    // Without a slash find_last_of() gives npos, and adding 1 wraps it to 0, the start of the
    // name.
    const size_t slash = file.find_last_of('/') + 1;
    const size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a folder, as in "/a.b/font", and is no extension.
    if (dot == std::string::npos || dot < slash) return {};
    const std::string stem = file.substr(0, dot);
    const std::string suffix = "-Regular";
    // The stem still carries its folder, so an absolute candidate gives an absolute sibling.
    // Whether that file exists is left to firstExisting().
    if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        return stem.substr(0, stem.size() - suffix.size()) + "-Bold" + file.substr(dot);
    return stem + "-Bold" + file.substr(dot);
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

int FontLocator::faceFor(const std::string& file) const {
    const std::string name = file.substr(file.find_last_of('/') + 1);
    // rfind() from position 0 tests only the start of the name. Both ends must match:
    // "NotoSansCJKsc-Regular.otf" has the prefix but is a single font, so it gets face 0.
    return name.rfind("NotoSansCJK", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".ttc") == 0
               ? cjkFace_
               : 0;
}

bool FontLocator::isBoldFile(const std::string& file) {
    // Matches anywhere in the file name, so "Foo-SemiBold.ttf" counts as bold; folder names are
    // left out.
    return lower(fs::path(file).filename().string()).find("bold") != std::string::npos;
}

void FontLocator::setFallbackFonts(std::vector<Candidates> slots) {
    slots_ = std::move(slots);
    // Both weights come from the slots and must be resolved again. The folder index does not
    // depend on them and stays.
    fallbacks_[0].done = fallbacks_[1].done = false;
}

void FontLocator::setFontDirectories(std::vector<std::string> dirs) {
    dirs_ = std::move(dirs);
    scanned_ = false;
    fallbacks_[0].done = fallbacks_[1].done = false;
}

void FontLocator::resetToDefaults() {
    cjkFace_ = 0;
    // Names already reported as missing will be logged once more after a reset.
    loggedMissing_.clear();
    setFallbackFonts(defaultSlots());
    setFontDirectories(defaultDirectories());
}

void FontLocator::scanIfNeeded() {
    if (scanned_) return;
    // Fonts installed after this scan are not found until setFontDirectories() clears the flag.
    scanned_ = true;
    byFileName_.clear();
    byFamily_.clear();
    for (const std::string& dir : dirs_) {
        std::error_code ec;
        fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
        // A folder that is missing or cannot be opened sets the error code, so its loop never
        // starts and the next folder is tried. An error while stepping ends the walk of this
        // folder alone.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || !isFontFile(it->path())) continue;
            const std::string path = it->path().string();
            // emplace() keeps the entry already there, so for equal names the folder listed
            // earlier in dirs_ wins.
            byFileName_.emplace(lower(it->path().filename().string()), path);
            byFamily_.emplace(familyKey(it->path().stem().string()), path);
        }
    }
}

std::string FontLocator::findInFontDirectories(const std::string& fileName) {
    scanIfNeeded();
    // Any folder in the request is dropped, which lets an absolute candidate be found where
    // another system keeps it.
    auto it = byFileName_.find(lower(fs::path(fileName).filename().string()));
    return it == byFileName_.end() ? std::string() : it->second;
}

std::string FontLocator::firstExisting(const Candidates& candidates) {
    for (const std::string& candidate : candidates) {
        std::string found = (candidate.starts_with('/') && isRegularFile(candidate)) ? candidate
                                                                                    : findInFontDirectories(candidate);
        if (!found.empty()) return found;
    }
    return {};
}

const std::vector<std::string>& FontLocator::fallbackFiles(bool bold) {
    Resolved& resolved = fallbacks_[bold ? 1 : 0];
    if (!resolved.done) {
        resolved.files = resolveFallbacks(bold);
        resolved.done = true;
    }
    // The reference is to the kept list, whose content changes when it is resolved again after a
    // setter; copy it to hold it longer.
    return resolved.files;
}

std::vector<std::string> FontLocator::resolveFallbacks(bool bold) {
    std::vector<std::string> files;
    std::string missing;
    for (const Candidates& slot : slots_) {
        Candidates tried;
        if (bold)
            for (const std::string& candidate : slot)
                if (std::string sibling = boldSibling(candidate); !sibling.empty()) tried.push_back(sibling);
        // The regular files follow the bold siblings, so a slot without a bold face still gives a
        // font: DejaVuSans-Bold.ttf is tried, then DejaVuSans.ttf.
        tried.insert(tried.end(), slot.begin(), slot.end());
        const std::string found = firstExisting(tried);
        if (found.empty()) {
            // A slot is reported under its first candidate's name; a slot with no candidates is
            // passed over silently.
            if (!slot.empty()) missing += (missing.empty() ? "" : ", ") + fs::path(slot.front()).filename().string();
        } else if (std::find(files.begin(), files.end(), found) == files.end()) {
            // Two slots can resolve to the same file, which keeps the place of the earlier one.
            files.push_back(found);
        }
    }
    // The regular list reports what is missing; the bold one finds the same slots empty.
    if (!missing.empty() && !bold)
        log("FontLocator::fallbackFiles() - fallback fonts not found, skipped: %s", missing.c_str());
    return files;
}

std::string FontLocator::resolveSystemFont(const std::string& name) {
    std::string path = findSystemFont(name);
    // insert() reports true only for a name not yet in the set, which limits the log to one line
    // per name.
    if (path.empty() && loggedMissing_.insert(name).second)
        log("FontLocator::resolveSystemFont() - font not found: %s (using fallback fonts)", name.c_str());
    return path;
}

std::string FontLocator::findSystemFont(const std::string& name) {
    if (name.empty()) return {};
    if (std::string path = Files::instance().fullPathForFilename(name); !path.empty()) return path;
    if (std::string path = findInFontDirectories(name); !path.empty()) return path;
    scanIfNeeded();
    // "Arial Bold.ttf" loses its extension and becomes "arialbold", which matches the bold list of
    // "Arial" below.
    const std::string key = familyKey(fs::path(name).has_extension() ? fs::path(name).stem().string() : name);
    for (const NamedFace& face : namedFaces()) {
        const std::string faceKey = familyKey(face.name);
        // Whole keys are compared, so "helveticaneue" does not stop at "helvetica". A match ends
        // the search even when none of its files is installed, and the result is then empty.
        if (key == faceKey || key == faceKey + "regular") return firstExisting(face.regular);
        if (key == faceKey + "bold") return firstExisting(face.bold);
    }
    // A family name: the plain face first, then its regular weight.
    for (const std::string& k : {key, key + "regular"}) {
        // "Noto Sans" gives "notosans", then "notosansregular", the key of NotoSans-Regular.ttf.
        if (auto it = byFamily_.find(k); it != byFamily_.end()) return it->second;
    }
    return {};
}

} // namespace eng
