/*
 * Keeps typed settings in memory and exchanges them with an XML file. The first access that needs
 * the entries loads the file; getters and setters then work on the map, and flush turns the whole
 * map into text for an atomic write. Access to the map runs under a recursive mutex, which find,
 * load and serialise expect their caller to hold. Reading tells an absent, an unreadable and a
 * damaged file apart: the first is simply created on save, a damaged one is renamed out of the
 * way, and an unreadable one blocks saving until it can be read.
 */
#include "storage/KeyValueStore.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "files/Base64.h"
#include "files/Files.h"

namespace eng {
namespace {

// Also checked on reading: a file with another root element counts as damaged, so changing this
// name would set aside every store already saved.
constexpr const char* kRootName = "userDefault";
constexpr const char* kFileName = "UserDefault.xml";

/// True for text that survives an XML attribute unchanged: valid UTF-8 without control characters and
/// without U+FFFE and U+FFFF, which XML does not allow. Anything else (a NUL, a newline, a carriage
/// return, broken UTF-8) is stored base64-encoded instead.
bool isPlainText(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Keeps the payload bits of the lead byte, to which each continuation byte adds six. For
        // C3 A9 the length is 2, the mask 0x1F leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        uint32_t codePoint = length == 1 ? c : c & (0xFF >> (length + 1));
        for (size_t j = 1; j < length; ++j) {
            unsigned char next = static_cast<unsigned char>(text[i + j]);
            if ((next >> 6) != 0x2) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Smallest code point that needs each length, indexed by length. It rejects overlong
        // forms: C0 80 decodes to 0, below the 0x80 required of two bytes.
        static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
            codePoint == 0xFFFE || codePoint == 0xFFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// Writes one attribute under `name`, or under `name`64 when the text needs base64. The suffix is
// how readText knows which form it has, so the two must change together.
void pushText(tinyxml2::XMLPrinter& printer, const char* name, const std::string& text) {
    if (isPlainText(text)) {
        printer.PushAttribute(name, text.c_str());
    } else {
        printer.PushAttribute((std::string(name) + "64").c_str(), base64Encode(text).c_str());
    }
}

/// Reads attribute `name` (or its base64 form `name`64); false when neither is present and valid.
bool readText(const tinyxml2::XMLElement& element, const char* name, std::string& out) {
    if (const char* plain = element.Attribute(name)) {
        out = plain;
        return true;
    }
    const char* encoded = element.Attribute((std::string(name) + "64").c_str());
    return encoded && base64Decode(encoded, out);
}

} // namespace

// Construction touches no file; loading waits for the first access, so setFilePath can still come
// before it.
KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

// ---- typed access ----------------------------------------------------------------------------------------

const KeyValueStore::Entry* KeyValueStore::find(const std::string& key) {
    ensureLoaded();
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void KeyValueStore::set(const std::string& key, Kind kind, Value value) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Load before writing: a later load would replace the whole map and lose this value.
    ensureLoaded();
    // Replaces the kind along with the value, so a key first set as an int and then as a string is
    // saved as a string.
    entries_[key] = Entry{kind, std::move(value)};
}

int KeyValueStore::getIntegerForKey(const std::string& key, int def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Entry* entry = find(key);
    return entry ? entry->value.asInt() : def;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Entry* entry = find(key);
    return entry ? entry->value.asBool() : def;
}

float KeyValueStore::getFloatForKey(const std::string& key, float def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Entry* entry = find(key);
    return entry ? entry->value.asFloat() : def;
}

double KeyValueStore::getDoubleForKey(const std::string& key, double def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Entry* entry = find(key);
    return entry ? entry->value.asDouble() : def;
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& def) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Entry* entry = find(key);
    return entry ? entry->value.asString() : def;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) { set(key, Kind::Int, Value(value)); }
void KeyValueStore::setBoolForKey(const std::string& key, bool value) { set(key, Kind::Bool, Value(value)); }
void KeyValueStore::setFloatForKey(const std::string& key, float value) { set(key, Kind::Float, Value(value)); }
void KeyValueStore::setDoubleForKey(const std::string& key, double value) { set(key, Kind::Double, Value(value)); }
void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Kind::String, Value(value));
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Without loading first, the erase would find nothing and a later load would bring the key
    // back.
    ensureLoaded();
    entries_.erase(key);
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return find(key) != nullptr;
}

// ---- the file --------------------------------------------------------------------------------------------

namespace {

using Kind = KeyValueStore::Kind;
// Every kind must be listed here, or kindFromName rejects its elements and the file reads as
// damaged.
constexpr Kind kKinds[] = {Kind::Bool, Kind::Int, Kind::Float, Kind::Double, Kind::String};

const char* kindName(Kind kind) {
    // Indexed by the enum's value, so the order must match Kind. These are also the element names
    // in the file; renaming one makes existing stores unreadable as that kind.
    static constexpr const char* kNames[] = {"bool", "int", "float", "double", "string"};
    return kNames[static_cast<int>(kind)];
}

/// The text form of a value of this kind, exact enough to read back bit for bit.
std::string formatValue(Kind kind, const Value& value) {
    switch (kind) {
    case Kind::Float: return formatFloat(value.asFloat());
    case Kind::Double: return formatDouble(value.asDouble());
    default: return value.asString();
    }
}

/// Parses the text of a value of this kind; false when it is not a valid one.
bool parseValue(Kind kind, const std::string& text, Value& out) {
    switch (kind) {
    case Kind::Bool:
        // Exact words only: "1" or "True" is refused, which makes readFile treat the file as
        // damaged.
        if (text != "true" && text != "false") return false;
        out = Value(text == "true");
        return true;
    case Kind::Int: {
        int64_t number = 0;
        // Parsed as 64 bits first so that the range can be checked: 2147483648 is refused instead
        // of wrapping to a negative int.
        if (!parseInt64(text, number) || number < INT32_MIN || number > INT32_MAX) return false;
        out = Value(static_cast<int>(number));
        return true;
    }
    case Kind::Float: {
        float number = 0.0f;
        if (!parseFloat(text, number)) return false;
        out = Value(number);
        return true;
    }
    case Kind::Double: {
        double number = 0.0;
        if (!parseDouble(text, number)) return false;
        out = Value(number);
        return true;
    }
    case Kind::String: out = Value(text); return true;
    }
    return false;
}

/// False for an element name that is no kind.
bool kindFromName(const char* name, Kind& out) {
    for (Kind kind : kKinds) {
        if (std::strcmp(kindName(kind), name) == 0) {
            out = kind;
            return true;
        }
    }
    return false;
}

} // namespace

std::string KeyValueStore::serialise() const {
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.OpenElement(kRootName);
    printer.PushAttribute("version", 1);
    for (const auto& [key, entry] : entries_) {
        printer.OpenElement(kindName(entry.kind));
        pushText(printer, "key", key);
        pushText(printer, "value", formatValue(entry.kind, entry.value));
        printer.CloseElement();
    }
    printer.CloseElement();
    // CStrSize counts the terminating NUL, which must not end up in the file.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

bool KeyValueStore::flush() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A flush before any other access must load first, or it would write an empty store over the
    // saved one.
    ensureLoaded();
    if (unreadable_ && !retryUnreadable()) {
        log("KeyValueStore - not saving over %s: it could not be read", filePath().c_str());
        return false;
    }
    return Files::instance().writeFileAtomically(filePath(), serialise());
}

void KeyValueStore::setFilePath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    filePath_ = path;
    // Takes the mutex a second time on this thread, which is why it is recursive. Changes not yet
    // flushed are dropped, not carried to the new file.
    reloadForTesting();
}

std::string KeyValueStore::filePath() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return filePath_.empty() ? Files::instance().getWritablePath() + kFileName : filePath_;
}

void KeyValueStore::reloadForTesting() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    entries_.clear();
    loaded_ = false;
}

void KeyValueStore::ensureLoaded() {
    if (loaded_) return;
    // Set before loading, so a failed load is not repeated by every getter; flush does the
    // retrying.
    loaded_ = true;
    load();
}

namespace {
/// Deletes the temporary files that writers killed mid-save left beside the store: "<file>.tmp-<pid>" of
/// processes that no longer run. They are never read, but they would pile up.
void removeStaleTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    // For "/data/UserDefault.xml" the folder is "/data" and the prefix "UserDefault.xml.tmp-".
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // At most nine digits, so the number fits both stol and a 32-bit pid_t.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
        const pid_t writer = static_cast<pid_t>(std::stol(digits));
        // Signal 0 delivers nothing and only tests whether the process exists. A failure other
        // than ESRCH, such as EPERM, means it may still be running, so its file stays.
        if (writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) continue; // still writing
        ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}
} // namespace

void KeyValueStore::load() {
    // Read into a separate map, so that a file found damaged halfway leaves no partial entries
    // behind.
    std::map<std::string, Entry> loaded;
    const ReadResult result = readFile(filePath(), loaded);
    unreadable_ = result == ReadResult::Unreadable;
    if (result == ReadResult::Read) entries_ = std::move(loaded);
}

// A file that could not be read (out of descriptors, an I/O error) still holds the player's records: it is
// read again before a save, and what this session set stays on top of what it holds.
bool KeyValueStore::retryUnreadable() {
    std::map<std::string, Entry> loaded;
    const ReadResult result = readFile(filePath(), loaded);
    // A file that has vanished since the first attempt passes as well: there is nothing left to
    // overwrite.
    if (result == ReadResult::Unreadable) return false;
    // merge moves over just the keys missing here: with coins=5 set now and coins=3, level=2 in
    // the file, the result is coins=5, level=2.
    entries_.merge(loaded); // keys this session set keep their new values
    unreadable_ = false;
    return true;
}

KeyValueStore::ReadResult KeyValueStore::readFile(const std::string& path, std::map<std::string, Entry>& loaded) {
    removeStaleTemporaries(path);
    struct stat info;
    // lstat looks at the path itself, so a symbolic link fails the regular file test below instead
    // of being followed.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return ReadResult::Absent; // first run: nothing saved yet
        log("KeyValueStore - cannot inspect %s: %s", path.c_str(), std::strerror(errno));
        return ReadResult::Unreadable;
    }
    auto unreadable = [&](const char* why) {
        log("KeyValueStore - cannot read %s: %s", path.c_str(), why);
        return ReadResult::Unreadable;
    };
    // Renames the file, so it must be used for bad content and not for failed reads, where the
    // data may still be intact.
    auto damaged = [&](const std::string& why) {
        log("KeyValueStore - damaged store set aside: %s (%s)", path.c_str(), why.c_str());
        setAside(path);
        return ReadResult::Damaged;
    };
    if (!S_ISREG(info.st_mode)) return damaged("not a regular file");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return unreadable(std::strerror(errno));
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLError error = document.LoadFile(file);
    // LoadFile leaves a handle it was given open. The document holds its own copy of the text, so
    // closing here is early enough.
    std::fclose(file);
    // Split from the parse errors because a failed read says nothing about the content: the file
    // stays in place for a retry.
    if (error == tinyxml2::XML_ERROR_FILE_READ_ERROR) return unreadable("read error");
    if (error != tinyxml2::XML_SUCCESS) return damaged(document.ErrorStr() ? document.ErrorStr() : "XML error");
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::strcmp(root->Name(), kRootName) != 0) return damaged("unexpected root element");
    // One bad entry condemns the whole file, since skipping it would lose that record for good at
    // the next save.
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        Kind kind = Kind::String;
        std::string key;
        std::string text;
        Value value;
        if (!kindFromName(element->Name(), kind)) return damaged(std::string("unknown element <") + element->Name() + ">");
        if (!readText(*element, "key", key)) return damaged("an entry has no key");
        if (!readText(*element, "value", text) || !parseValue(kind, text, value)) {
            return damaged("bad value for key '" + key + "'");
        }
        // If a key occurs twice, the later element wins.
        loaded[key] = Entry{kind, std::move(value)};
    }
    return ReadResult::Read;
}

// Picks the first free name: ".damaged", then ".damaged.1", ".damaged.2" and so on. The search
// matters because rename would silently replace an existing file.
void KeyValueStore::setAside(const std::string& path) {
    std::string target = path + ".damaged";
    struct stat info;
    // Keep every earlier damaged copy: they are the only trace of what was lost.
    for (int suffix = 1; ::lstat(target.c_str(), &info) == 0; ++suffix) {
        target = path + ".damaged." + std::to_string(suffix);
    }
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        log("KeyValueStore - cannot set aside %s: %s", path.c_str(), std::strerror(errno));
    }
}

} // namespace eng
