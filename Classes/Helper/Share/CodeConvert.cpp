/*
 * Formats integers, packed dates and durations as label texts. The functions that take a buffer
 * write with snprintf, which cuts at the capacity, and answer that same buffer so that a call can
 * stand directly as an argument.
 */
#include "Helper/Share/CodeConvert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string CodeConvert::intToString(int value) { return std::to_string(value); }

char* CodeConvert::formatInt(char* buffer, size_t capacity, int value) {
    snprintf(buffer, capacity, "%d", value);
    return buffer;
}

char* CodeConvert::formatGrouped(char* buffer, size_t capacity, int value) {
    // 64 bits so that the magnitude of INT_MIN stays representable.
    const long long v = value;
    const long long magnitude = std::llabs(v);
    const int low = static_cast<int>(magnitude % 1000);
    const int mid = static_cast<int>(magnitude / 1000 % 1000);
    const int high = static_cast<int>(magnitude / 1000000 % 1000);
    // The leading group is divided from the signed value and the others from the magnitude, so the
    // sign appears once: -1234567 gives -1, 234 and 567, hence "-1,234,567".
    if (magnitude < 1000)
        snprintf(buffer, capacity, "%d", value);
    else if (magnitude < 1000000)
        snprintf(buffer, capacity, "%lld,%03d", v / 1000, low);
    else if (magnitude < 1000000000)
        snprintf(buffer, capacity, "%lld,%03d,%03d", v / 1000000, mid, low);
    else
        snprintf(buffer, capacity, "%lld,%03d,%03d,%03d", v / 1000000000, high, mid, low);
    return buffer;
}

char* CodeConvert::formatDate(char* buffer, size_t capacity, int value) {
    // For example 1150307 splits into 115, 03 and 07 and gives "Lv.2015-04-07"; the stored month
    // counts from zero.
    snprintf(buffer, capacity, "Lv.%04d-%02d-%02d", value / 10000 + 1900, value / 100 % 100 + 1, value % 100);
    return buffer;
}

char* CodeConvert::formatDuration(char* buffer, size_t capacity, float seconds) {
    // Cut to whole seconds inside the int range; NaN counts as zero.
    const double clamped = std::isnan(seconds) ? 0.0 : std::fmax(std::fmin(seconds, 2147483647.0), -2147483647.0);
    // The fraction is dropped, not rounded: 3725.9 becomes 3725, then 1, 2 and 5, shown as
    // "01:02:05s".
    const int total = static_cast<int>(clamped);
    const int h = total / 3600, m = total % 3600 / 60, s = total % 60;
    if (h > 0)
        snprintf(buffer, capacity, "%02d:%02d:%02ds", h, m, s);
    else if (m > 0)
        snprintf(buffer, capacity, "%02d:%02ds", m, s);
    else
        snprintf(buffer, capacity, "%02ds", s);
    return buffer;
}
