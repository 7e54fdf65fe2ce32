/*
 * A recursive-descent reader over one string: parse() resets a cursor, value() looks at the next
 * byte and hands over to the reader for that kind, and object() and array() call value() again for
 * what they hold. Each reader leaves the cursor just past what it took, and a false return travels
 * straight up to parse(), which copies out the message. The result is a tree of Json nodes that
 * own their children by value, where only the member matching `type` means anything.
 */
#pragma once
// A strict JSON reader for the end-to-end checks: parses a whole document into a small tree, or fails with
// the byte offset of the first error. Only for tests; the program itself only writes JSON.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace marovel::test {

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> array;
    std::map<std::string, Json> object;

    // A missing key, or a node that is no object, answers one shared Null node, so chains such as
    // dump["overlay"]["children"].array give an empty array without checks. Use has() where absent
    // and null must differ. The reference lives only as long as the tree.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        auto it = object.find(key);
        return it == object.end() ? missing : it->second;
    }
    bool has(const std::string& key) const { return object.count(key) != 0; }
};

class JsonReader {
public:
    /// Parses `text`; false with `error` set when it is not exactly one valid JSON value.
    bool parse(const std::string& text, Json& out, std::string& error) {
        // Only the address is kept, so `text` must outlive the call. `out` is filled in place and
        // not cleared first: pass a fresh Json, and expect a partial tree after a failure.
        s_ = &text;
        pos_ = 0;
        error_.clear();
        if (!value(out, 0)) {
            error = error_;
            return false;
        }
        skipSpace();
        // value() stops right after the first value. For "1 2" the cursor ends at 1, skipSpace()
        // moves it to 2, and with size 3 the text is refused as "trailing data at 2".
        if (pos_ != s_->size()) {
            error = "trailing data at " + std::to_string(pos_);
            return false;
        }
        return true;
    }

private:
    bool fail(const char* what) {
        if (error_.empty()) error_ = std::string(what) + " at " + std::to_string(pos_);
        return false;
    }
    void skipSpace() {
        while (pos_ < s_->size() && (s()[pos_] == ' ' || s()[pos_] == '\n' || s()[pos_] == '\r' || s()[pos_] == '\t')) ++pos_;
    }
    const std::string& s() const { return *s_; }
    bool literal(const char* word) {
        const size_t n = std::char_traits<char>::length(word);
        // compare() cuts the range at the end of the text, so "tru" is merely unequal. "truex"
        // passes here, and the caller stumbles over the x.
        if (s().compare(pos_, n, word) != 0) return fail("bad literal");
        pos_ += n;
        return true;
    }
    bool value(Json& out, int depth) {
        // The root has depth 0 and each array or object adds one, which bounds the recursion and
        // so the stack a document can use.
        if (depth > 200) return fail("too deep");
        skipSpace();
        if (pos_ >= s().size()) return fail("unexpected end");
        const char c = s()[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.string);
        }
        if (c == 't') { out.type = Json::Type::Bool; out.boolean = true; return literal("true"); }
        if (c == 'f') { out.type = Json::Type::Bool; return literal("false"); }
        if (c == 'n') { out.type = Json::Type::Null; return literal("null"); }
        return number(out);
    }
    bool number(Json& out) {
        const size_t start = pos_;
        if (pos_ < s().size() && s()[pos_] == '-') ++pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < s().size() && s()[pos_] >= '0' && s()[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (!digits()) return fail("bad number");
        // The comma expression steps over the point before asking for digits: "1." fails as "bad
        // fraction at 2".
        if (pos_ < s().size() && s()[pos_] == '.' && (++pos_, !digits())) return fail("bad fraction");
        if (pos_ < s().size() && (s()[pos_] == 'e' || s()[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s().size() && (s()[pos_] == '+' || s()[pos_] == '-')) ++pos_;
            if (!digits()) return fail("bad exponent");
        }
        out.type = Json::Type::Number;
        out.number = std::stod(s().substr(start, pos_ - start));
        return true;
    }
    bool string(std::string& out) {
        ++pos_; // opening quote
        while (pos_ < s().size()) {
            // Unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative
            // and fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(s()[pos_++]);
            if (c == '"') return true;
            if (c < 0x20) return fail("control character in string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // A backslash as the last byte leaves the loop, not the switch, and ends as
            // "unterminated string".
            if (pos_ >= s().size()) break;
            const char e = s()[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (pos_ + 4 > s().size()) return fail("short \\u escape");
                for (int i = 0; i < 4; ++i) {
                    if (!isxdigit(static_cast<unsigned char>(s()[pos_ + i]))) return fail("bad \\u escape");
                }
                // The digits are checked beforehand because stoul alone would also take a sign,
                // leading spaces or fewer digits. Four digits give at most 0xFFFF, so three bytes
                // are enough in appendUtf8().
                const unsigned cp = static_cast<unsigned>(std::stoul(s().substr(pos_, 4), nullptr, 16));
                pos_ += 4;
                appendUtf8(out, cp);
                break;
            }
            default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }
    // The lead byte carries the top bits and each following byte six more: 0xE9 becomes C3 A9, and
    // 0x20AC becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool array(Json& out, int depth) {
        out.type = Json::Type::Array;
        ++pos_;
        skipSpace();
        // The only place where a closing bracket may stand instead of a value. After a comma
        // value() must succeed, so "[1,]" fails as "bad number at 3".
        if (pos_ < s().size() && s()[pos_] == ']') return ++pos_, true;
        while (true) {
            out.array.emplace_back();
            if (!value(out.array.back(), depth + 1)) return false;
            skipSpace();
            if (pos_ < s().size() && s()[pos_] == ',') { ++pos_; continue; }
            if (pos_ < s().size() && s()[pos_] == ']') return ++pos_, true;
            return fail("expected , or ]");
        }
    }
    bool object(Json& out, int depth) {
        out.type = Json::Type::Object;
        ++pos_;
        skipSpace();
        if (pos_ < s().size() && s()[pos_] == '}') return ++pos_, true;
        while (true) {
            skipSpace();
            if (pos_ >= s().size() || s()[pos_] != '"') return fail("expected a key");
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (pos_ >= s().size() || s()[pos_++] != ':') return fail("expected :");
            // Checked before object[key] creates the entry; a repeated key would otherwise be
            // parsed into the node already filled.
            if (out.object.count(key)) return fail("duplicate key");
            if (!value(out.object[key], depth + 1)) return false;
            skipSpace();
            if (pos_ < s().size() && s()[pos_] == ',') { ++pos_; continue; }
            if (pos_ < s().size() && s()[pos_] == '}') return ++pos_, true;
            return fail("expected , or }");
        }
    }

    const std::string* s_ = nullptr;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace marovel::test
