#pragma once
// Open TrueType fonts shared by every label: one per (file, pixel size, outline width).
#include <map>
#include <set>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontCache {
public:
    static FontCache& instance();
    ~FontCache();

    /// The font in `path` at `pointSize` with an `outline` (pixels, 0 = none), face `face` of a collection;
    /// owned by the cache until clear(). Null, with one log line per file, when it cannot be opened.
    TTF_Font* get(const std::string& path, int pointSize, int outline = 0, int face = 0);
    /// How many fonts are open (each costs FreeType's face, a megabyte for a CJK one).
    size_t openCount() const { return fonts_.size(); }
    /// Closes every font (labels re-open what they need on their next render).
    void clear();

private:
    FontCache();
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;
};

} // namespace eng
