/*
 * Checks the conversions between date texts, broken-down times and moments in seconds, with the
 * time zone and the clock pinned so that the machine's own settings do not matter. The fixture
 * puts every test in central European time and afterwards restores the zone and lets the clock run
 * again. Expected moments come from mktime, which uses the zone in force, so the zone has to be
 * set before localMoment() is called.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "Helper/Share/OBTimeUtil.h"
#include "base/Clock.h"
#include "base/Log.h"

namespace {

// These are POSIX rules, so no zone database is needed. The sign is reversed: CET-1 is one hour
// ahead of UTC. M3.5.0 is the last Sunday of March.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Summer time here runs from October to April, so the first of September is in winter time and the
// first of April in summer time. The days between them are 212 less one hour, which a plain
// division of seconds would cut to 211.
constexpr const char* kEasternAustralia = "AEST-10AEDT,M10.1.0,M4.1.0/3";

/// Runs a test in a given time zone with a fixed clock, restoring both afterwards.
class TimeUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means that TZ was not set, and TearDown then unsets it.
        if (const char* tz = getenv("TZ")) savedZone_ = tz;
        useZone(kCentralEurope);
    }
    void TearDown() override {
        eng::Clock::setFixedNow(-1);
        if (savedZone_) setenv("TZ", savedZone_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        // The C library takes up a changed TZ when tzset is called.
        tzset();
    }
    /// The local moment of a date text, computed independently of the code under test.
    static long localMoment(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        // With -1 mktime finds out itself whether summer time applies. A fixed 0 would move summer
        // dates by an hour.
        t.tm_isdst = -1;
        return static_cast<long>(mktime(&t));
    }

private:
    std::optional<std::string> savedZone_;
};

TEST_F(TimeUtilTest, DayIdCountsCalendarDaysFromTheFirstOfSeptember2013) {
    // The answer -1 stands both for the last day of August 2013 and for a text that cannot be
    // read.
    const struct { const char* text; int id; } cases[] = {
        {"2013-09-01 00:00:00", 0}, {"2013-09-01 23:59:59", 0}, {"2013-09-02 00:00:00", 1},
        {"2013-08-31 23:59:59", -1}, {"2014-04-01 00:00:00", 212}, {"2014-09-01 00:00:00", 365},
        {"2013-09-0", -1}, {"garbage text here!!", -1},
    };
    for (const char* zone : {kCentralEurope, kEasternAustralia}) {
        useZone(zone);
        for (const auto& c : cases) EXPECT_EQ(OBTimeUtil::getIdByDate(c.text), c.id) << c.text << " in " << zone;
    }
    eng::LogCapture capture;
    OBTimeUtil::getIdByDate("2013-09-02 00:00:00");
    EXPECT_TRUE(capture.contains("id = 1"));
}

TEST_F(TimeUtilTest, DateTextsRoundTripInSummerAndWinter) {
    // One moment lies in summer time and one in winter time, so a wrong summer-time flag would
    // shift one of them by an hour.
    for (const long moment : {localMoment(2024, 7, 1, 12, 0, 0), localMoment(2024, 1, 15, 8, 30, 5)}) {
        const std::string text = OBTimeUtil::tm_to_str(OBTimeUtil::get_tm(moment, true));
        std::tm parsed;
        EXPECT_EQ(OBTimeUtil::str_to_tm(text.c_str(), &parsed, true), moment) << text;
        EXPECT_EQ(OBTimeUtil::tm_to_str(&parsed), text);
        EXPECT_EQ(OBTimeUtil::get_time_t(&parsed, true), moment);
    }
    EXPECT_EQ(OBTimeUtil::tm_to_str(OBTimeUtil::get_tm(localMoment(2024, 7, 1, 12, 0, 0), false)),
              "2024-07-01 10:00:00") << "UTC is two hours behind central European summer time";
}

TEST_F(TimeUtilTest, MalformedTextsAreRefusedWithALogLine) {
    // The last two texts have the 19 characters of a proper date, so a check of the length alone
    // would let them through.
    for (const char* text : {"", "2024-07-01", "2024-07-01 12:00:0x", "not a date at all!!"}) {
        eng::LogCapture capture;
        std::tm parsed;
        // The 99 is planted to show that a refused text still clears the caller's structure.
        parsed.tm_year = 99;
        EXPECT_EQ(OBTimeUtil::str_to_tm(text, &parsed, true), -1) << text;
        EXPECT_EQ(parsed.tm_year, 0);
        EXPECT_TRUE(capture.contains("OBTimeUtil::str_to_tm() - malformed date text"));
        EXPECT_EQ(OBTimeUtil::getTimeAfterInterval(text, 10, true), "");
        EXPECT_EQ(OBTimeUtil::getDayLeft(text), "");
        EXPECT_EQ(OBTimeUtil::intervalSince(text), 0);
    }
    EXPECT_EQ(OBTimeUtil::str_to_tm(nullptr, nullptr, true), -1);
    EXPECT_EQ(OBTimeUtil::intervalSince(static_cast<const char*>(nullptr)), 0);
}

TEST_F(TimeUtilTest, NowComesFromTheEngineClock) {
    const long now = localMoment(2024, 7, 1, 12, 0, 0);
    // The quarter second is dropped in date texts but kept in intervals, hence 100.25 below.
    eng::Clock::setFixedNow(now + 0.25);
    EXPECT_EQ(OBTimeUtil::getNowString(), "2024-07-01 12:00:00");
    EXPECT_EQ(OBTimeUtil::getDateStringSinceInterval(3600), "2024-07-01 13:00:00");
    EXPECT_EQ(OBTimeUtil::getDateStringSinceInterval(-86400), "2024-06-30 12:00:00");
    EXPECT_DOUBLE_EQ(OBTimeUtil::intervalSince(now - 100), 100.25);
    EXPECT_DOUBLE_EQ(OBTimeUtil::intervalSince("2024-07-01 11:59:00"), 60.25);
    EXPECT_EQ(OBTimeUtil::intervalSince(""), 0);
    // The text has to be about half an hour old: 29 min 59 s is too recent, 30 min 1 s is enough.
    EXPECT_FALSE(OBTimeUtil::isLocalTimeValidated("2024-07-01 11:30:01"));
    EXPECT_TRUE(OBTimeUtil::isLocalTimeValidated("2024-07-01 11:29:59"));
    EXPECT_FALSE(OBTimeUtil::isLocalTimeValidated(nullptr));
}

TEST_F(TimeUtilTest, TimeAfterIntervalCrossesDaysAndDaylightSaving) {
    EXPECT_EQ(OBTimeUtil::getTimeAfterInterval("2013-12-31 23:30:00", 3600, true), "2014-01-01 00:30:00");
    // 31 March 2024 02:00 central European time jumps to 03:00.
    EXPECT_EQ(OBTimeUtil::getTimeAfterInterval("2024-03-31 01:30:00", 3600, true), "2024-03-31 03:30:00");
}

TEST_F(TimeUtilTest, DayLeftCountsDownToTheEndOfTheWeek) {
    // Whole days up to the end of Sunday are counted: Wednesday 18:00 leaves four days and almost
    // six hours, so 4. Less than a day is given in hours and minutes, cut to the minute: Sunday
    // 10:15 leaves just under 13 h 45 min, so 44.
    const struct { const char* text; const char* left; } cases[] = {
        {"2024-07-07 10:15:00", "13 hr 44 min"}, // Sunday
        {"2024-07-08 00:00:00", "7 Days Left"},  // Monday, the very start
        {"2024-07-08 00:00:01", "6 Days Left"},
        {"2024-07-10 18:00:00", "4 Days Left"},  // Wednesday
        {"2024-07-13 23:59:59", "1 Day Left"},   // Saturday
    };
    for (const auto& c : cases) EXPECT_EQ(OBTimeUtil::getDayLeft(c.text), c.left) << c.text;
}

} // namespace
