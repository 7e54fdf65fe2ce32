#include "Helper/Share/OBTimeUtil.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Clock.h"
#include "base/Log.h"

namespace {

constexpr size_t kDateTextLength = 19; // "YYYY-MM-DD hh:mm:ss"

/// Reads the digits at text[from .. from + count); false when any is not a digit.
bool readNumber(const char* text, int from, int count, int& value) {
    value = 0;
    for (int i = from; i < from + count; ++i) {
        if (!isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

/// Fills the calendar fields of a date text; false for a null, short or non-numeric text.
bool parseFields(const char* text, std::tm& time) {
    time = std::tm{};
    if (!text || strnlen(text, kDateTextLength) < kDateTextLength) return false;
    int year = 0, month = 0;
    const bool ok = readNumber(text, 0, 4, year) && readNumber(text, 5, 2, month) &&
                    readNumber(text, 8, 2, time.tm_mday) && readNumber(text, 11, 2, time.tm_hour) &&
                    readNumber(text, 14, 2, time.tm_min) && readNumber(text, 17, 2, time.tm_sec);
    if (!ok) {
        time = std::tm{};
        return false;
    }
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    return true;
}

/// Reads a date text as local time (the zone decides daylight saving); false, logged for `caller`, when
/// the text is malformed.
bool readMoment(const char* caller, const char* text, std::tm& time, long& moment) {
    if (!parseFields(text, time)) {
        eng::log("OBTimeUtil::%s() - malformed date text", caller);
        return false;
    }
    // Forcing daylight saving off would put every summer text an hour away from the clock.
    time.tm_isdst = -1;
    moment = static_cast<long>(mktime(&time));
    return true;
}

double now() { return eng::Clock::now(); }

} // namespace

std::tm* OBTimeUtil::get_tm(long moment, bool local) {
    thread_local std::tm result;
    const time_t t = static_cast<time_t>(moment);
    return local ? localtime_r(&t, &result) : gmtime_r(&t, &result);
}

long OBTimeUtil::get_time_t(std::tm* time, bool) {
    return time ? static_cast<long>(mktime(time)) : -1;
}

long OBTimeUtil::str_to_tm(const char* text, std::tm* time, bool) {
    std::tm parsed;
    long moment = -1;
    if (!readMoment("str_to_tm", text, parsed, moment)) parsed = std::tm{};
    if (time) *time = parsed;
    return moment;
}

std::string OBTimeUtil::tm_to_str(const std::tm* time) {
    if (!time) return {};
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d:%02d", time->tm_year + 1900, time->tm_mon + 1,
             time->tm_mday, time->tm_hour, time->tm_min, time->tm_sec);
    return buffer;
}

std::string OBTimeUtil::getNowString() { return getDateStringSinceInterval(0); }

std::string OBTimeUtil::getDateStringSinceInterval(double seconds) {
    return tm_to_str(get_tm(static_cast<long>(std::floor(now() + seconds)), true));
}

std::string OBTimeUtil::getTimeAfterInterval(const char* text, double seconds, bool) {
    std::tm time;
    long moment;
    if (!readMoment("getTimeAfterInterval", text, time, moment)) return {};
    return tm_to_str(get_tm(static_cast<long>(std::floor(moment + seconds)), true));
}

double OBTimeUtil::intervalSince(const char* text) {
    if (!text || !*text) return 0;
    std::tm time;
    long moment;
    return readMoment("intervalSince", text, time, moment) ? intervalSince(moment) : 0;
}

double OBTimeUtil::intervalSince(long moment) { return now() - static_cast<double>(moment); }

bool OBTimeUtil::isLocalTimeValidated(const char* text) { return intervalSince(text) > 1800; }

std::string OBTimeUtil::getDayLeft(const char* text) {
    std::tm time;
    long moment;
    if (!readMoment("getDayLeft", text, time, moment)) return {};
    char buffer[64];
    const int weekday = time.tm_wday; // mktime filled it in; Sunday is 0
    if (weekday == 0)
        snprintf(buffer, sizeof buffer, "%d hr %d min", 23 - time.tm_hour, 59 - time.tm_min);
    else if (weekday == 1 && time.tm_hour == 0 && time.tm_min == 0 && time.tm_sec == 0)
        snprintf(buffer, sizeof buffer, "7 Days Left");
    else if (7 - weekday == 1)
        snprintf(buffer, sizeof buffer, "1 Day Left");
    else
        snprintf(buffer, sizeof buffer, "%d Days Left", 7 - weekday);
    return buffer;
}

int OBTimeUtil::getIdByDate(const char* text) {
    std::tm time;
    if (!parseFields(text, time)) {
        eng::log("OBTimeUtil::getIdByDate() - malformed date text");
        return -1;
    }
    // Calendar arithmetic (as if UTC), so a daylight-saving change between the two dates moves no day.
    std::tm origin{};
    origin.tm_year = 2013 - 1900;
    origin.tm_mon = 8;
    origin.tm_mday = 1;
    const double seconds = std::difftime(timegm(&time), timegm(&origin));
    const int id = static_cast<int>(std::floor(seconds / 86400.0));
    eng::log("id = %d", id);
    return id < 0 ? -1 : id;
}
