#pragma once
// Calendar conversions and intervals. Moments are seconds since the epoch; date texts have the form
// "YYYY-MM-DD hh:mm:ss" in local time. "Now" is the engine clock, so tests can fix it.
#include <ctime>
#include <string>

class OBTimeUtil {
public:
    /// The broken-down time of `moment`, local when `local`, else UTC. Valid until the next call on this thread.
    static std::tm* get_tm(long moment, bool local);
    /// The moment of a broken-down local time (daylight saving decided by the zone); `local` is unused.
    static long get_time_t(std::tm* time, bool local);
    /// Reads a date text into `time` and answers its moment; -1 (logged, `time` zeroed) for a malformed text.
    static long str_to_tm(const char* text, std::tm* time, bool local);
    /// "YYYY-MM-DD hh:mm:ss" of a broken-down time.
    static std::string tm_to_str(const std::tm* time);
    /// The current local time as a date text.
    static std::string getNowString();
    /// The local time `seconds` from now as a date text.
    static std::string getDateStringSinceInterval(double seconds);
    /// The local time `seconds` after the text's moment; "" for a malformed text.
    static std::string getTimeAfterInterval(const char* text, double seconds, bool local);
    /// Seconds from the text's moment until now; 0 for a null, empty or malformed text.
    static double intervalSince(const char* text);
    /// Seconds from `moment` until now.
    static double intervalSince(long moment);
    /// Whether more than 1800 seconds have passed since the text's moment.
    static bool isLocalTimeValidated(const char* text);
    /// The time left in the week of the text's moment ("5 Days Left", "1 Day Left", "3 hr 20 min" on Sunday).
    static std::string getDayLeft(const char* text);
    /// Whole calendar days from 2013-09-01 00:00:00 to the text's moment; -1 when before it or malformed.
    static int getIdByDate(const char* text);
};
