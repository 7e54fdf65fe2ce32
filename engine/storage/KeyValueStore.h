#pragma once
// The player's settings and records: typed values by key, saved to <writable>/UserDefault.xml on flush.
#include <map>
#include <mutex>
#include <string>

#include "files/Value.h"

namespace eng {

class KeyValueStore {
public:
    /// The type a value was set with; the file keeps it.
    enum class Kind { Bool, Int, Float, Double, String };

    static KeyValueStore& instance();

    /// Getters answer `def` when the key is absent; a value of another type is converted tolerantly.
    int getIntegerForKey(const std::string& key, int def = 0);
    bool getBoolForKey(const std::string& key, bool def = false);
    float getFloatForKey(const std::string& key, float def = 0.0f);
    double getDoubleForKey(const std::string& key, double def = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& def = "");

    /// Setters change memory only; `flush` saves.
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);

    /// Writes the whole store atomically; false (and a log line) when it could not be saved. A file that
    /// exists but could not be read is never written over: flush reads it again first, keeps what this
    /// session set on top of it, and refuses while it still cannot be read.
    bool flush();

    /// Uses another file (tests); it is loaded on next use.
    void setFilePath(const std::string& path);
    /// The file in use: the one set, or <writable>/UserDefault.xml.
    std::string filePath();
    /// Forgets memory and loads the file again on next use (tests).
    void reloadForTesting();

private:
    struct Entry {
        Kind kind;
        Value value;
    };

    KeyValueStore() = default;
    void ensureLoaded();
    void load();
    enum class ReadResult { Read, Absent, Unreadable, Damaged };
    ReadResult readFile(const std::string& path, std::map<std::string, Entry>& loaded);
    bool retryUnreadable();
    void setAside(const std::string& path);
    void set(const std::string& key, Kind kind, Value value);
    const Entry* find(const std::string& key);
    std::string serialise() const;

    std::recursive_mutex mutex_;
    // Ordered so that the file lists keys in a stable order.
    std::map<std::string, Entry> entries_;
    std::string filePath_;
    bool loaded_ = false;
    bool unreadable_ = false; // the file exists but reading it failed for a reason other than damage
};

} // namespace eng
