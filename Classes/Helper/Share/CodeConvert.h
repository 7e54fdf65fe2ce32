#pragma once
// Number, date and duration texts for labels.
#include <cstddef>
#include <string>

class CodeConvert {
public:
    /// Room that every buffer form below needs (the longest text plus its terminating zero).
    static constexpr size_t kTextCapacity = 32;

    /// The decimal text of `value`.
    static std::string intToString(int value);
    /// Writes "%d" into `buffer` and answers it.
    template <size_t N>
    static char* intToString(char (&buffer)[N], int value) {
        static_assert(N >= kTextCapacity, "buffer too small");
        return formatInt(buffer, N, value);
    }
    /// Writes `value` with commas between groups of three digits ("-1,234") and answers `buffer`.
    template <size_t N>
    static char* intToCStr(char (&buffer)[N], int value) {
        static_assert(N >= kTextCapacity, "buffer too small");
        return formatGrouped(buffer, N, value);
    }
    /// For v = (year - 1900) * 10000 + (month - 1) * 100 + day writes "Lv.YYYY-MM-DD"; answers `buffer`.
    template <size_t N>
    static char* dateToCStr(char (&buffer)[N], int value) {
        static_assert(N >= kTextCapacity, "buffer too small");
        return formatDate(buffer, N, value);
    }
    /// Writes a duration in seconds as "HH:MM:SSs", "MM:SSs" or "SSs" (whole units); answers `buffer`.
    template <size_t N>
    static char* timeToCStr(char (&buffer)[N], float seconds) {
        static_assert(N >= kTextCapacity, "buffer too small");
        return formatDuration(buffer, N, seconds);
    }

private:
    static char* formatInt(char* buffer, size_t capacity, int value);
    static char* formatGrouped(char* buffer, size_t capacity, int value);
    static char* formatDate(char* buffer, size_t capacity, int value);
    static char* formatDuration(char* buffer, size_t capacity, float seconds);
};
