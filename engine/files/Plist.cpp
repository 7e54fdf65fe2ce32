/*
 * Converts XML plists to Value trees and back. Reading parses the document, then descends
 * recursively from the first element inside the plist root; the first error records its reason,
 * unwinds all levels by returning false, and ends as a log line and an empty map. Writing walks
 * the tree the same way and sorts dictionary keys, so the text does not depend on the map's
 * iteration order. Dates and base64 data are held as strings, so they are written back as string
 * elements.
 */
#include "files/Plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "base/Log.h"

namespace eng {
namespace {

// tinyxml2 refuses deeper documents anyway; the own bound keeps recursion safe whatever it allows.
constexpr int kMaxDepth = 256;

// Reads one element tree. The out parameter is assigned only on success, and reason() is
// meaningful only after read() has returned false.
class Reader {
public:
    bool read(const tinyxml2::XMLElement& element, Value& out, int depth) {
        // The top element has depth 0 and each enclosing dict or array adds one, so depth 256 is
        // still read and 257 fails.
        if (depth > kMaxDepth) return fail("nesting too deep");
        const char* name = element.Name();
        if (std::strcmp(name, "dict") == 0) return readDict(element, out, depth);
        if (std::strcmp(name, "array") == 0) return readArray(element, out, depth);
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            out = Value(text(element));
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            std::string encoded = text(element);
            // Line breaks and indentation are only layout here, and base64Decode would refuse
            // them. The text itself stays encoded; decoding is left to the user of the value.
            encoded.erase(std::remove_if(encoded.begin(), encoded.end(),
                                         [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }),
                          encoded.end());
            out = Value(std::move(encoded));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) return readInteger(element, out);
        if (std::strcmp(name, "real") == 0) return readReal(element, out);
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }

    const std::string& reason() const { return reason_; }

private:
    static std::string text(const tinyxml2::XMLElement& element) {
        // GetText returns null for an element without text, which counts as an empty string.
        const char* t = element.GetText();
        return t ? std::string(t) : std::string();
    }

    bool fail(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    bool readDict(const tinyxml2::XMLElement& element, Value& out, int depth) {
        ValueMap map;
        // Keys and values are alternating siblings, so the loop has no step of its own: the body
        // moves on from the value to the next key.
        for (const tinyxml2::XMLElement* key = element.FirstChildElement(); key;) {
            if (std::strcmp(key->Name(), "key") != 0) {
                return fail(std::string("expected <key> in <dict>, found <") + key->Name() + ">");
            }
            const tinyxml2::XMLElement* value = key->NextSiblingElement();
            if (!value) return fail("key '" + text(*key) + "' has no value");
            Value parsed;
            if (!read(*value, parsed, depth + 1)) return false;
            // When a key occurs twice, the later value replaces the earlier one.
            map[text(*key)] = std::move(parsed);
            key = value->NextSiblingElement();
        }
        out = Value(std::move(map));
        return true;
    }

    bool readArray(const tinyxml2::XMLElement& element, Value& out, int depth) {
        ValueVector vector;
        for (const tinyxml2::XMLElement* item = element.FirstChildElement(); item; item = item->NextSiblingElement()) {
            Value parsed;
            if (!read(*item, parsed, depth + 1)) return false;
            vector.push_back(std::move(parsed));
        }
        out = Value(std::move(vector));
        return true;
    }

    bool readInteger(const tinyxml2::XMLElement& element, Value& out) {
        int64_t value = 0;
        if (!parseInt64(text(element), value)) return fail("bad integer '" + text(element) + "'");
        // Values beyond int keep their magnitude as a double rather than wrapping.
        if (value >= INT32_MIN && value <= INT32_MAX) {
            // 2147483647 stays an int, while 2147483648 becomes a double. A double holds whole
            // numbers exactly up to 2^53; larger ones may be rounded.
            out = Value(static_cast<int>(value));
        } else {
            out = Value(static_cast<double>(value));
        }
        return true;
    }

    bool readReal(const tinyxml2::XMLElement& element, Value& out) {
        std::string t = text(element);
        double value = 0.0;
        // Plist writers spell infinities "+infinity" / "-infinity", which from_chars already reads.
        if (!parseDouble(t, value)) return fail("bad real '" + t + "'");
        out = Value(value);
        return true;
    }

    std::string reason_;
};

// Callers get an empty dictionary for a failed parse as well as for an empty one; only the log
// tells them apart.
Value failed(const std::string& reason) {
    log("Plist::parse() - %s", reason.c_str());
    return Value(ValueMap());
}

/// A printer that keeps carriage returns: XML readers turn a raw one into a line feed, so it is written as a
/// character reference.
class PlistPrinter : public tinyxml2::XMLPrinter {
public:
    void pushText(const std::string& text) {
        size_t start = 0;
        for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
            // PushText also closes the pending start tag, even for an empty piece, so the
            // reference that follows lands in the element's content.
            PushText(text.substr(start, cr - start).c_str());
            // Write bypasses escaping; PushText would turn the ampersand into an entity of its
            // own. "a\rb" thus goes out as "a", the reference, then "b".
            Write("&#13;", 5);
            start = cr + 1;
        }
        PushText(text.substr(start).c_str());
    }
};

// Declared ahead because maps and values write each other recursively.
void writeValue(PlistPrinter& printer, const Value& value);

void writeMap(PlistPrinter& printer, const ValueMap& map) {
    // Sorting pointers orders the entries without copying the value trees beneath them.
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    printer.OpenElement("dict");
    for (const auto* entry : entries) {
        printer.OpenElement("key");
        printer.pushText(entry->first);
        printer.CloseElement();
        writeValue(printer, entry->second);
    }
    printer.CloseElement();
}

void writeLeaf(PlistPrinter& printer, const char* name, const std::string& text) {
    printer.OpenElement(name);
    printer.pushText(text);
    printer.CloseElement();
}

void writeValue(PlistPrinter& printer, const Value& value) {
    switch (value.type()) {
    // Null has no plist element, so it is written as an empty string and reads back as a string,
    // not as null.
    case Value::Type::Null: writeLeaf(printer, "string", ""); break;
    case Value::Type::Bool:
        // The element name itself carries the value, so there is no text to push.
        printer.OpenElement(value.asBool() ? "true" : "false");
        printer.CloseElement();
        break;
    case Value::Type::Int: writeLeaf(printer, "integer", value.asString()); break;
    case Value::Type::Double: writeLeaf(printer, "real", value.asString()); break;
    case Value::Type::String: writeLeaf(printer, "string", value.asString()); break;
    case Value::Type::Vector:
        printer.OpenElement("array");
        for (const Value& item : value.asValueVector()) writeValue(printer, item);
        printer.CloseElement();
        break;
    case Value::Type::Map: writeMap(printer, value.asValueMap()); break;
    }
}

} // namespace

Value plistFromString(const std::string& xml) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        const char* error = document.ErrorStr();
        return failed(std::string("XML error: ") + (error ? error : "unknown"));
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), "plist") != 0) return failed("root element is not <plist>");
    // Only the first element is read; further siblings under the root are ignored.
    const tinyxml2::XMLElement* top = root->FirstChildElement();
    if (!top) return failed("<plist> is empty");
    Reader reader;
    Value value;
    if (!reader.read(*top, value, 0)) return failed(reader.reason());
    return value;
}

std::string plistToString(const ValueMap& map) {
    PlistPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    writeMap(printer, map);
    printer.CloseElement();
    // CStrSize counts the terminating zero, which must not end up in the string; the test keeps a
    // size of 0 from wrapping round to a huge length.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

} // namespace eng
