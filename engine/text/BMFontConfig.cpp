/*
 * Turns the text form of a BMFont description into a BMFontConfig and answers lookups on the
 * result. The text is cut into lines, each line into a tag and key=value pairs, and the tag picks
 * the handler that checks the numbers and stores them. Checks that span lines wait until the last
 * line is read, so the order of the lines in the file does not matter. The first error ends the
 * parse: its reason is logged once and the caller gets nullopt, not a half-filled config.
 */
#include "text/BMFontConfig.h"

#include <charconv>
#include <initializer_list>
#include <map>

#include "base/Log.h"
#include "files/Files.h"

namespace eng {
namespace {

// Bounds that no real font comes near; they keep hostile input from asking for huge allocations.
constexpr int64_t kMaxPages = 1024;
// The last Unicode code point. Ids up to here fit in uint32_t, so the casts made after the range
// checks lose nothing.
constexpr int64_t kMaxCodePoint = 0x10FFFF;

// The pairs keep file order and duplicates. When a key repeats, numbers() ends up with the last
// value while stringValue() takes the first.
struct Line {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// '\r' counts as a space so that a file with CRLF line ends leaves no '\r' on the last value of a
// line. '\n' does not occur here, because run() has already cut the text there.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/// Splits `tag key=value key="quoted value" ...`; false on an unterminated quote.
bool tokenize(std::string_view text, Line& line) {
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    skipSpaces();
    while (i < text.size() && !isSpace(text[i])) line.tag += text[i++];
    // Each pass either returns or moves `i` forward, which is what ends the loop.
    for (;;) {
        skipSpaces();
        if (i >= text.size()) return true;
        std::string key;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '=') key += text[i++];
        // No space is accepted before '=': in `size = 32` the word `size` is dropped here, and the
        // '=' then starts a pair with an empty key that no handler asks for.
        if (i >= text.size() || text[i] != '=') continue; // a bare word carries nothing we use
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            // Quoted values have no escapes; they may hold spaces and '='. In `face="A B"` the
            // quotes are at 5 and 9, so substr(6, 3) gives `A B` and reading goes on at 10.
            size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            value.assign(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < text.size() && !isSpace(text[i])) value += text[i++];
        }
        line.pairs.emplace_back(std::move(key), std::move(value));
    }
}

// The number must fill the whole text: "12px" stops at 'p' and fails, and so do an empty value, a
// leading '+' and a value too large for 64 bits. `out` may have been changed even when the answer
// is false.
bool parseNumber(const std::string& text, int64_t& out) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

class Parser {
public:
    std::optional<BMFontConfig> run(const std::string& text) {
        size_t start = 0;
        int number = 0;
        // `<=` lets an empty last line through: for "a\n" the second pass has start 2, equal to
        // the size, where substr is still valid and gives an empty line. Then start becomes 3 and
        // the loop ends.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            ++number;
            if (!parseLine(std::string_view(text).substr(start, end - start), number)) return fail();
            start = end + 1;
        }
        if (!finish()) return fail();
        // The config is moved out, so a Parser serves for one run only.
        return std::move(config_);
    }

private:
    std::optional<BMFontConfig> fail() {
        log("BMFontConfig::parse() - %s", reason_.c_str());
        return std::nullopt;
    }

    // Returns false so that a failed check can be written as `return error(...)`; the reason waits
    // in `reason_` until fail() logs it.
    bool error(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    // `target` points at a local of the handler. When the key is absent the local keeps its preset
    // value, which the handlers choose so that a missing required key fails their range check.
    struct Field {
        const char* key;
        int64_t* target;
    };

    /// Reads the listed numeric keys of a line; other keys are left alone.
    bool numbers(const Line& line, std::initializer_list<Field> fields) {
        for (const auto& [key, value] : line.pairs) {
            for (const Field& field : fields) {
                if (key != field.key) continue;
                // The values are read as 64 bits and held to the int32 range here, which is why
                // the handlers can cast to int without another check. parseNumber comes first, so
                // the range is tested only on a number that was really read.
                if (!parseNumber(value, *field.target) || *field.target < INT32_MIN || *field.target > INT32_MAX) {
                    return error("bad number " + key + "=" + value + " on line " + std::to_string(lineNumber_));
                }
            }
        }
        return true;
    }

    // A missing key and an empty value both give "", so parsePage() refuses both with one test.
    static std::string stringValue(const Line& line, const char* key) {
        for (const auto& [k, value] : line.pairs) {
            if (k == key) return value;
        }
        return std::string();
    }

    bool parseLine(std::string_view text, int number) {
        lineNumber_ = number;
        Line line;
        if (!tokenize(text, line)) return error("unterminated quote on line " + std::to_string(number));
        // Tags are compared whole, so `chars` is not taken for `char`. An empty line has an empty
        // tag and passes as an unknown line.
        if (line.tag == "info") return parseInfo(line);
        if (line.tag == "common") return parseCommon(line);
        if (line.tag == "page") return parsePage(line);
        if (line.tag == "char") return parseChar(line);
        if (line.tag == "kerning") return parseKerning(line);
        return true; // "chars", "kernings" counts and unknown lines carry nothing we need
    }

    // finish() does not ask for this line, and a negative size is accepted as it stands.
    bool parseInfo(const Line& line) {
        int64_t size = 0;
        if (!numbers(line, {{"size", &size}})) return false;
        config_.face = stringValue(line, "face");
        config_.size = static_cast<int>(size);
        return true;
    }

    // The presets of 0 make a line without lineHeight, scaleW, scaleH or pages fail below; `base`
    // may be absent and is then 0.
    bool parseCommon(const Line& line) {
        int64_t lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0;
        if (!numbers(line, {{"lineHeight", &lineHeight}, {"base", &base}, {"scaleW", &scaleW},
                            {"scaleH", &scaleH}, {"pages", &pages}})) {
            return false;
        }
        if (lineHeight <= 0) return error("lineHeight must be positive");
        if (scaleW <= 0 || scaleH <= 0) return error("scaleW and scaleH must be positive");
        // This bound also limits how many strings finish() allocates for the page names.
        if (pages < 1 || pages > kMaxPages) return error("bad page count " + std::to_string(pages));
        config_.lineHeight = static_cast<int>(lineHeight);
        config_.base = static_cast<int>(base);
        config_.scaleW = static_cast<int>(scaleW);
        config_.scaleH = static_cast<int>(scaleH);
        pageCount_ = static_cast<int>(pages);
        return true;
    }

    // The id is held only to the general bound here, since the common line with the real page
    // count may come later. A repeated id replaces the earlier name.
    bool parsePage(const Line& line) {
        int64_t id = -1;
        if (!numbers(line, {{"id", &id}})) return false;
        std::string file = stringValue(line, "file");
        if (id < 0 || id >= kMaxPages) return error("bad page id on line " + std::to_string(lineNumber_));
        if (file.empty()) return error("page " + std::to_string(id) + " has no file");
        pages_[static_cast<int>(id)] = file;
        return true;
    }

    // Offsets and the advance may be negative, the rectangle may not. The page is left for
    // finish() to check, and a second line with the same id replaces the first glyph.
    bool parseChar(const Line& line) {
        int64_t id = -1, x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0, page = 0,
                chnl = 0;
        if (!numbers(line, {{"id", &id}, {"x", &x}, {"y", &y}, {"width", &width}, {"height", &height},
                            {"xoffset", &xoffset}, {"yoffset", &yoffset}, {"xadvance", &xadvance},
                            {"page", &page}, {"chnl", &chnl}})) {
            return false;
        }
        if (id < 0 || id > kMaxCodePoint) return error("bad char id on line " + std::to_string(lineNumber_));
        if (width < 0 || height < 0 || x < 0 || y < 0) {
            return error("negative glyph rectangle for char " + std::to_string(id));
        }
        BMFontGlyph glyph;
        glyph.id = static_cast<uint32_t>(id);
        glyph.x = static_cast<int>(x);
        glyph.y = static_cast<int>(y);
        glyph.width = static_cast<int>(width);
        glyph.height = static_cast<int>(height);
        glyph.xoffset = static_cast<int>(xoffset);
        glyph.yoffset = static_cast<int>(yoffset);
        glyph.xadvance = static_cast<int>(xadvance);
        glyph.page = static_cast<int>(page);
        glyph.chnl = static_cast<int>(chnl);
        config_.glyphs[glyph.id] = glyph;
        return true;
    }

    // The presets of -1 refuse a pair with a missing side. Neither side needs a glyph in the font,
    // and a missing amount counts as 0.
    bool parseKerning(const Line& line) {
        int64_t first = -1, second = -1, amount = 0;
        if (!numbers(line, {{"first", &first}, {"second", &second}, {"amount", &amount}})) return false;
        if (first < 0 || first > kMaxCodePoint || second < 0 || second > kMaxCodePoint) {
            return error("bad kerning pair on line " + std::to_string(lineNumber_));
        }
        config_.kernings[BMFontConfig::kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
            static_cast<int>(amount);
        return true;
    }

    /// Checks what only the whole file can show: the common line, every page named, glyphs on real pages.
    bool finish() {
        // parseCommon() accepts no count below 1, so 0 means that no common line was read.
        if (pageCount_ == 0) return error("no common line");
        config_.pageFiles.assign(static_cast<size_t>(pageCount_), std::string());
        for (const auto& [id, file] : pages_) {
            // With a count of 2, ids 0 and 1 pass and id 2 fails; without this test the write
            // below would go past the end of the vector.
            if (id >= pageCount_) return error("page id " + std::to_string(id) + " beyond the page count");
            config_.pageFiles[static_cast<size_t>(id)] = file;
        }
        for (int id = 0; id < pageCount_; ++id) {
            // An empty name can only be a gap here, because parsePage() stores no empty names.
            if (config_.pageFiles[static_cast<size_t>(id)].empty()) return error("page " + std::to_string(id) + " missing");
        }
        if (config_.glyphs.empty()) return error("no glyphs");
        for (const auto& [id, glyph] : config_.glyphs) {
            // A char line without a page key has page 0, which passes whenever the font has a
            // page.
            if (glyph.page < 0 || glyph.page >= pageCount_) {
                return error("char " + std::to_string(id) + " on missing page " + std::to_string(glyph.page));
            }
        }
        return true;
    }

    BMFontConfig config_;
    std::map<int, std::string> pages_;
    int pageCount_ = 0;
    int lineNumber_ = 0;
    std::string reason_;
};

} // namespace

// A pair that is not listed needs no adjustment, hence 0.
int BMFontConfig::kerning(uint32_t first, uint32_t second) const {
    auto it = kernings.find(kerningKey(first, second));
    return it == kernings.end() ? 0 : it->second;
}

// The pointer leads into this config's own glyphs, so it must not outlive the config. Null means
// that the font lacks the character.
const BMFontGlyph* BMFontConfig::glyph(uint32_t codePoint) const {
    auto it = glyphs.find(codePoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

// The negative test comes first, since the cast would turn -1 into a huge index. `directory`
// already ends in a slash or is empty, so the two parts are simply joined.
std::string BMFontConfig::pagePath(int page) const {
    if (page < 0 || static_cast<size_t>(page) >= pageFiles.size()) return std::string();
    return directory + pageFiles[static_cast<size_t>(page)];
}

std::optional<BMFontConfig> BMFontConfig::parse(const std::string& text) { return Parser().run(text); }

std::optional<BMFontConfig> BMFontConfig::loadFromFile(const std::string& name) {
    std::string path = Files::instance().fullPathForFilename(name);
    if (path.empty()) {
        log("BMFontConfig::parse() - font file not found: %s", name.c_str());
        return std::nullopt;
    }
    std::optional<BMFontConfig> config = parse(Files::instance().getStringFromFile(path));
    // Page names are relative to the font file: "fonts/a.fnt" gives "fonts/". Without a slash npos
    // + 1 wraps to 0 and the directory is empty. Only this path sets it; parse() alone has no file
    // to take it from.
    if (config) config->directory = path.substr(0, path.find_last_of('/') + 1);
    return config;
}

} // namespace eng
