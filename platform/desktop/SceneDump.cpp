/*
 * Turns the director's current state into JSON text by walking the node tree depth first.
 * sceneDumpJson writes the frame data, then calls nodeToJson for the running scene and the
 * notification node; appendNode calls itself for the children. The helpers append to one string
 * passed by reference, so a subtree is built in place and not copied at each level. Text goes
 * through appendJsonString, which the Java log also uses, and measured values through
 * appendNumber.
 */
#include "SceneDump.h"

#include <cmath>
#include <cstdio>

#include "base/Director.h"
#include "base/View.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace marovel {
namespace {

void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null"; // JSON has no NaN or infinity
        return;
    }
    char buf[32];
    // Six significant digits keep dumps short but round large values: 1234567 becomes 1.23457e+06,
    // still a valid JSON number.
    snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}

void appendPair(std::string& out, double a, double b) {
    out += '[';
    appendNumber(out, a);
    out += ", ";
    appendNumber(out, b);
    out += ']';
}

/// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t utf8SequenceLength(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    unsigned cp = 0;
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF,
    // so neither range is accepted.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    // Checked before the loop, so a sequence cut off by the end of the string is not read past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Two-byte forms need no test here because a lead of C2 or more already gives at least 0x80.
    // E0 80 AF decodes to 0x2F, below 0x800, and is refused.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF) return 0;
    return n;
}

void appendNode(std::string& out, const eng::Node& node) {
    out += "{\"type\": ";
    appendJsonString(out, node.getTypeName());
    out += ", \"tag\": " + std::to_string(node.getTag());
    out += ", \"z\": " + std::to_string(node.getLocalZOrder());
    const auto field = [&](const char* name, double v) {
        out += ", \"";
        out += name;
        out += "\": ";
        appendNumber(out, v);
    };
    field("x", node.getPositionX());
    field("y", node.getPositionY());
    field("w", node.getContentSize().width);
    field("h", node.getContentSize().height);
    field("sx", node.getScaleX());
    field("sy", node.getScaleY());
    field("rotation", node.getRotation());
    out += node.isVisible() ? ", \"visible\": true" : ", \"visible\": false";
    out += ", \"opacity\": " + std::to_string(node.getOpacity());
    const eng::Color3B c = node.getColor();
    out += ", \"color\": [" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + "]";
    // The "text" key is left out, not written as null, for nodes that return no text.
    if (const std::string* text = node.getDumpText()) {
        out += ", \"text\": ";
        appendJsonString(out, *text);
    }
    const eng::Rect box = node.getWorldBoundingBox();
    out += ", \"bbox\": [";
    appendNumber(out, box.origin.x);
    out += ", ";
    appendNumber(out, box.origin.y);
    out += ", ";
    appendNumber(out, box.size.width);
    out += ", ";
    appendNumber(out, box.size.height);
    out += "], \"children\": [";
    bool first = true;
    for (const auto& child : node.getChildren()) {
        if (!first) out += ", ";
        first = false;
        appendNode(out, *child);
    }
    out += "]}";
}

} // namespace

// Scans byte by byte, but copies a valid multi-byte character whole.
void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (size_t n = utf8SequenceLength(text, i)) {
                out.append(text, i, n);
                i += n;
            } else {
                out += "\\ufffd";
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

std::string nodeToJson(const eng::Node* node) {
    if (!node) return "null";
    std::string out;
    appendNode(out, *node);
    return out;
}

std::string sceneDumpJson() {
    eng::Director& d = eng::Director::instance();
    const eng::Size design = d.getWinSize();
    // Without a view the design size stands in, so "frame_size" is present in each dump.
    const eng::Size frame = d.getView() ? d.getView()->getFrameSize() : design;
    std::string out = "{\"frame\": " + std::to_string(d.getTotalFrames()) + ", \"time\": ";
    appendNumber(out, d.getElapsedTime());
    out += ", \"design\": ";
    appendPair(out, design.width, design.height);
    out += ", \"frame_size\": ";
    appendPair(out, frame.width, frame.height);
    out += ", \"scene\": " + nodeToJson(d.getRunningScene());
    out += ", \"overlay\": " + nodeToJson(d.getNotificationNode());
    out += "}\n";
    return out;
}

bool writeSceneDump(const std::string& path) {
    const std::string json = sceneDumpJson();
    // Binary mode keeps the newline as a single byte on Windows too.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(json.data(), 1, json.size(), f) == json.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors that appear only when buffered data is flushed.
    return fclose(f) == 0 && written;
}

} // namespace marovel
