/*
 * Turns the program's arguments into a CommandLineResult, reading them from left to right. The
 * small parsers at the top take a whole text and return nothing when part of it does not fit;
 * parseCommandLine turns that into one error line and returns at once, so after an error the
 * options are only partly filled. Rules that join several flags run after the loop, where the
 * order of the flags no longer matters. Nothing here prints or exits; that is left to the caller.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <limits>
#include <cstdlib>
#include <ctime>

namespace marovel {
namespace {

std::optional<double> positiveNumber(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "5s" leaves end on the "s" and is
    // refused. It also reads "inf" and "nan", which the finite check turns away.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
}

std::optional<long> wholeNumber(const std::string& text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) return std::nullopt;
    return v;
}

/// "WxH" with both sides from 1 to 8192 pixels.
bool parseSize(const std::string& text, int& w, int& h) {
    // "540x960" splits into 540 and 960. The split is at the first x, so "5x6x7" leaves "6x7" as
    // the height, which wholeNumber refuses. w and h are written only once both sides pass.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    std::optional<long> pw = wholeNumber(text.substr(0, x));
    std::optional<long> ph = wholeNumber(text.substr(x + 1));
    if (!pw || !ph || *pw < 1 || *ph < 1 || *pw > 8192 || *ph > 8192) return false;
    w = static_cast<int>(*pw);
    h = static_cast<int>(*ph);
    return true;
}

/// "a,b,c" without empty names.
std::optional<std::set<std::string>> packageList(const std::string& text) {
    std::set<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        // The min turns npos into the text's size, so the last name ends there. For "a,b" the
        // start goes 0, 2, 4 and the loop ends past size 3; for "a," it reaches 2, where the comma
        // position is also 2, an empty name. An empty text fails the same way at 0.
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma == start) return std::nullopt;
        names.insert(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

/// True when the local calendar can hold `seconds` since the epoch (its year fits the C library's).
bool localCalendarHolds(double seconds) {
    // Checked as a double first: a cast of a value past the range of time_t is undefined (and that range is
    // 32 bits on 32-bit ARM, where times past 2038 do not exist).
    if (seconds >= std::min(0x1p62, static_cast<double>(std::numeric_limits<time_t>::max()))) return false;
    const auto moment = static_cast<time_t>(seconds);
    std::tm fields;
    return localtime_r(&moment, &fields) != nullptr;
}

/// Seconds since the epoch: a finite number, not negative, whose date (and that of a whole run's game time
/// later) the local calendar holds.
std::optional<double> epochSeconds(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The order matters: localCalendarHolds casts to time_t, and NaN would slip through its range
    // comparison, so the finite check comes first. Zero is accepted here, unlike in
    // positiveNumber.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0 || !localCalendarHolds(v + kMaxRunSeconds)) {
        return std::nullopt;
    }
    return v;
}


} // namespace

// The list is kept by hand, so a flag added to parseCommandLine has to be added here too.
const char* usageText() {
    return "usage: marovel [--demo] [--headless] [--size WxH] [--seconds S] [--script FILE] [--seed N]\n"
           "               [--data-dir DIR] [--resources DIR] [--language CODE] [--service-url URL]\n"
           "               [--autoplay] [--log FILE] [--audio-log FILE] [--watchdog S]\n"
           "               [--java-log FILE] [--installed PKG[,PKG]] [--signin ok|fail] [--clock EPOCH]\n"
           "               [--refresh HZ] [--record FILE] [--dump FILE] [--audio-times FILE]\n";
}

bool isLanguageTag(const std::string& text) {
    constexpr size_t kMaxLength = 16;
    // Plain character ranges keep the answer independent of the C locale. "zh-CN" passes, "zh_CN"
    // does not.
    return !text.empty() && text.size() <= kMaxLength && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// A value flag given twice keeps its last value, except --installed, which gathers names.
CommandLineResult parseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult r;
    CommandLine& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the argument after the flag and moves i onto it, so the loop does not read it as a
        // flag. A leading dash is no obstacle, which lets --seed take -5. A missing or empty
        // argument sets the error and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--demo") {
            o.demo = true;
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--help" || flag == "-h") {
            // Parsing goes on after --help, so a bad flag elsewhere still sets an error; only the
            // two closing rules are waived.
            r.help = true;
        } else if (flag == "--size") {
            if (!value(v)) return r;
            if (!parseSize(v, o.width, o.height)) {
                r.error = "--size takes WxH in pixels (1 to 8192 each), not \"" + v + "\"";
                return r;
            }
        } else if (flag == "--seconds" || flag == "--watchdog") {
            if (!value(v)) return r;
            std::optional<double> s = positiveNumber(v);
            if (!s) {
                r.error = flag + " takes a positive number of seconds, not \"" + v + "\"";
                return r;
            }
            if (flag == "--seconds") {
                // Only --seconds has this cap: 86400 passes, 86401 does not, while --watchdog
                // takes any positive number.
                if (*s > kMaxRunSeconds) {
                    r.error = "--seconds takes at most a day (86400), not \"" + v + "\"";
                    return r;
                }
                o.seconds = *s;
            } else {
                o.watchdogSeconds = *s;
            }
        } else if (flag == "--seed") {
            if (!value(v)) return r;
            o.seed = wholeNumber(v);
            // This tests whether a number was read, not its value, so 0 and negative seeds are
            // good.
            if (!o.seed) {
                r.error = "--seed takes a whole number, not \"" + v + "\"";
                return r;
            }
        } else if (flag == "--script") {
            if (!value(o.script)) return r;
        } else if (flag == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (flag == "--resources") {
            if (!value(o.resources)) return r;
        } else if (flag == "--language") {
            if (!value(o.language)) return r;
            if (!isLanguageTag(o.language)) {
                r.error = "--language takes a language tag of up to 16 letters, digits and dashes, not \"" +
                          o.language + "\"";
                return r;
            }
        } else if (flag == "--service-url") {
            if (!value(o.serviceUrl)) return r;
        } else if (flag == "--log") {
            if (!value(o.logFile)) return r;
        } else if (flag == "--audio-log") {
            if (!value(o.audioLog)) return r;
        } else if (flag == "--audio-times") {
            if (!value(o.audioTimes)) return r;
        } else if (flag == "--java-log") {
            if (!value(o.javaLog)) return r;
        } else if (flag == "--installed") {
            if (!value(v)) return r;
            std::optional<std::set<std::string>> names = packageList(v);
            if (!names) {
                r.error = "--installed takes package names separated by commas, not \"" + v + "\"";
                return r;
            }
            // Added to what earlier flags gave: "--installed a,b --installed b,c" ends with a, b
            // and c.
            o.installed.insert(names->begin(), names->end());
        } else if (flag == "--signin") {
            if (!value(v)) return r;
            if (v != "ok" && v != "fail") {
                r.error = "--signin takes ok or fail, not \"" + v + "\"";
                return r;
            }
            o.signInSucceeds = v == "ok";
        } else if (flag == "--clock") {
            if (!value(v)) return r;
            o.clock = epochSeconds(v);
            if (!o.clock) {
                r.error = "--clock takes seconds since the epoch (0 or more) of a date the calendar holds, not \"" + v +
                          "\"";
                return r;
            }
        } else if (flag == "--refresh") {
            if (!value(v)) return r;
            o.refresh = positiveNumber(v);
            if (!o.refresh || *o.refresh < kMinRefresh || *o.refresh > kMaxRefresh) {
                r.error = "--refresh takes frames per second from 10 to 1000, not \"" + v + "\"";
                return r;
            }
        } else if (flag == "--record") {
            if (!value(o.record)) return r;
        } else if (flag == "--dump") {
            if (!value(o.dumpAtExit)) return r;
        } else {
            r.error = "unknown flag \"" + flag + "\" (see --help)";
            return r;
        }
    }
    if (!o.record.empty() && o.headless && !r.help) {
        r.error = "--record needs a window (a headless run is its own script)";
        return r;
    }
    // With neither flag a headless run would have no frame limit and no last script line to end
    // it.
    if (o.headless && !r.help && o.script.empty() && !o.seconds) {
        r.error = "--headless needs --script FILE or --seconds S (or both)";
    }
    return r;
}

} // namespace marovel
