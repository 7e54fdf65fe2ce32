#pragma once
// Finds font files without fontconfig: the game's resources first, then known files in the system font
// folders. The fallback list gives the fonts that draw what the game's own font lacks (CJK, Arabic, Thai);
// a bold font falls back to the bold faces of the same list where they are installed.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class FontLocator {
public:
    /// Alternatives for one fallback slot: the first that exists is used. Absolute paths are tried as
    /// given and then by file name in the font folders; bare file names only by scanning.
    using Candidates = std::vector<std::string>;

    static FontLocator& instance();

    /// Replaces the fallback slots (in the order their fonts are asked for glyphs).
    void setFallbackFonts(std::vector<Candidates> slots);
    const std::vector<Candidates>& getFallbackFonts() const { return slots_; }
    /// Replaces the folders scanned (recursively) for font files.
    void setFontDirectories(std::vector<std::string> dirs);
    /// Back to the Debian paths and folders.
    void resetToDefaults();

    /// The face of the CJK collection that draws Han text: the glyph forms differ per language
    /// (0 Japanese, 1 Korean, 2 Simplified Chinese, 3 Traditional Chinese). Back to 0 on resetToDefaults.
    void setCjkFace(int face) { cjkFace_ = face; }
    /// The face to open `file` at: cjkFace for the CJK collection, 0 for every other file.
    int faceFor(const std::string& file) const;

    /// The existing fallback files, in slot order. Slots with no file are skipped with one log line.
    /// `bold`: each slot's bold face first ("X-Regular.ttf" -> "X-Bold.ttf", "X.ttf" -> "X-Bold.ttf").
    const std::vector<std::string>& fallbackFiles(bool bold = false);
    /// Whether `file` is a bold face (by its name, as the font packages name them).
    static bool isBoldFile(const std::string& file);
    /// A file for a system font `name` (file name like "Foo-Bold.ttf" or family like "DejaVu Sans"):
    /// the resource search paths, then the faces that stand in for the well-known names ("Arial",
    /// "Helvetica Neue", ...), then the font folders. "" when none; that is logged once per name.
    std::string resolveSystemFont(const std::string& name);
    /// A file in the font folders whose name equals `fileName` (ignoring case); "" when none.
    std::string findInFontDirectories(const std::string& fileName);

private:
    FontLocator();
    void scanIfNeeded();
    std::string firstExisting(const Candidates& candidates);
    std::vector<std::string> resolveFallbacks(bool bold);
    std::string findSystemFont(const std::string& name);

    std::vector<Candidates> slots_;
    std::vector<std::string> dirs_;
    bool scanned_ = false;
    int cjkFace_ = 0;
    std::unordered_map<std::string, std::string> byFileName_; // lower-case file name -> path
    std::unordered_map<std::string, std::string> byFamily_;   // letters and digits of the stem -> path
    struct Resolved {
        bool done = false;
        std::vector<std::string> files;
    };
    Resolved fallbacks_[2]; // regular, bold
    std::unordered_set<std::string> loggedMissing_;
};

} // namespace eng
