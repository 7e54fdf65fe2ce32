// The localisation table: language choice (device code, stored choice), the shipped string tables, lookup
// and its fall-backs, the hub's one lookup, and the Chinese variants of pictures with words on them.
#include <fstream>
#include <string>

#include "GameFixture.h"
#include "Helper/Share/LocalizedString.h"
#include "Helper/Share/Sharer.h"
#include "base/Director.h"
#include "base/Log.h"

namespace eng::test {
namespace {

// Checks the choice of a string table and the lookups in it through state the whole process
// shares: the Director's language code, the number stored under kLanguageKey and the file search
// paths. A test sets whichever of these it needs first and then calls tableFor, because the
// language is settled while the table is created. After that, changeLanguage is what moves an
// existing table to another language. The plain TESTs cover static functions and need none of this
// setup.
class LocalizationTest : public GameFixture {
protected:
    /// A new table as the hub makes it, for a device in `code`.
    LocalizedString* tableFor(const std::string& code) {
        Director::instance().setLanguageCode(code);
        // The 0 is the starting language, English. It is what remains when neither the stored
        // number nor the device code leads to a table.
        return LocalizedString::create(0);
    }
    void store(int language) {
        KeyValueStore::instance().setIntegerForKey(LocalizedString::kLanguageKey, language);
        KeyValueStore::instance().flush();
    }
    /// A string table of this test, found before the shipped ones.
    void writeTable(const std::string& language, const std::string& entries) {
        // The stream is a temporary, so the file is closed at the end of this statement, before a
        // table can read it. The entries go in as raw XML, so a text with & or < must arrive
        // escaped.
        std::ofstream(dir_.file(language + ".plist"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << entries
            << "</dict></plist>\n";
        Files::instance().addSearchPath(dir_.path(), true);
    }
};

// The part before - or _ is compared whole and without regard to case, so "AR" gives 13 but
// "japanese" gives 0. Chinese needs the region CN or TW; "zh" alone, HK and the script subtags
// give 0, the same answer as an unknown code. A number does not promise a table: nb is 18 and pl
// is 19, and neither is supported.
TEST(LanguageCodes, PrimarySubtagMatchesAndChineseGoesByRegion) {
    const struct {
        const char* code;
        int number;
    } cases[] = {{"en", 0},     {"en-US", 0},    {"fr-FR", 3},  {"it-IT", 4},   {"de-AT", 5}, {"es-MX", 6},
                 {"nl-BE", 7},  {"ru-RU", 8},    {"ko-KR", 9},  {"ja", 10},     {"ja-JP", 10}, {"hu-HU", 11},
                 {"pt-BR", 12}, {"ar-EG", 13},   {"AR", 13},    {"nb-NO", 18},  {"pl", 19},   {"pl-PL", 19},
                 {"zh-CN", 1},  {"zh_CN", 1},    {"zh-cn", 1},  {"zh-TW", 2},   {"zh", 0},    {"zh-HK", 0},
                 {"zh-Hans", 0}, {"zh-Hant", 0}, {"vi-VN", 0},  {"th-TH", 0},   {"id", 0},    {"tr-TR", 0},
                 {"", 0},       {"x-", 0},       {"japanese", 0}};
    for (const auto& c : cases) EXPECT_EQ(Director::languageNumberForCode(c.code), c.number) << c.code;
}

TEST_F(LocalizationTest, DeviceLanguageChoosesTheTable) {
    // The pl and nb rows have language numbers of their own (19 and 18) but no table, so the table
    // reports 0 and not the device's number.
    const struct {
        const char* device;
        int number;
        const char* text;
        const char* newBest;
    } cases[] = {{"ja-JP", 10, "jp", "ベスト更新"}, {"zh-CN", 1, "cns", "新纪录"}, {"zh-TW", 2, "cnt", "新紀錄"},
                 {"pl", 0, "en", "NEW BEST"},       {"nb", 0, "en", "NEW BEST"},   {"zh-HK", 0, "en", "NEW BEST"},
                 {"ar-SA", 13, "ar", "رقم قياسي جديد"}};
    for (const auto& c : cases) {
        LocalizedString* table = tableFor(c.device);
        EXPECT_EQ(table->getLanguage(), c.number) << c.device;
        EXPECT_EQ(table->getLanguageString(), c.text) << c.device;
        EXPECT_EQ(table->localizedStringForKey("NEW BEST"), c.newBest) << c.device;
    }
}

TEST_F(LocalizationTest, StoredLanguageOverridesTheDeviceUnlessUnsupported) {
    // The device alone would give 10 here, so "th" can only come from the stored number.
    store(15);
    EXPECT_EQ(tableFor("ja-JP")->getLanguageString(), "th");
    store(19); // Polish has no table: the starting language stays, not the device's
    EXPECT_EQ(tableFor("ja-JP")->getLanguage(), 0);
    store(-3);
    EXPECT_EQ(tableFor("fr-FR")->getLanguage(), 0);
}

TEST_F(LocalizationTest, ChangeLanguageStoresTheChoiceAndReloads) {
    LocalizedString* table = tableFor("en-US");
    table->changeLanguage(8);
    EXPECT_EQ(table->localizedStringForKey("Start"), "Старт!");
    table->changeLanguage(19); // unsupported: nothing changes
    EXPECT_EQ(table->getLanguage(), 8);
    KeyValueStore::instance().reloadForTesting(); // what the next launch reads
    // The default of -1 tells a missing key from a stored 0. Reading 8 also shows that the refused
    // 19 was not stored.
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey(LocalizedString::kLanguageKey, -1), 8);
    EXPECT_EQ(tableFor("en-US")->getLanguageString(), "ru");
}

TEST_F(LocalizationTest, MissingKeyShowsEnglishAndLogs) {
    // This file hides the shipped French table as a whole; the two are not merged. That is why NEW
    // BEST, left out here, counts as missing.
    writeTable("fr", "<key>Start</key><string>Go !</string>");
    LocalizedString* table = tableFor("fr-FR");
    LogCapture capture;
    EXPECT_EQ(table->localizedStringForKey("Start"), "Go !");
    EXPECT_EQ(table->localizedStringForKey("NEW BEST"), "NEW BEST");
    EXPECT_TRUE(capture.contains("can't load localized string for key = NEW BEST"));
}

TEST_F(LocalizationTest, WithoutAnyTableEveryKeyIsEnglishWithoutALog) {
    // With only the test's own directory to search, not even the English table is found, so the
    // device's 10 becomes 0.
    Files::instance().setSearchPaths({dir_.path()});
    LocalizedString* table = tableFor("ja-JP");
    // Capturing starts after the table is made, so the empty log speaks for the lookup alone.
    LogCapture capture;
    EXPECT_EQ(table->getLanguage(), 0);
    EXPECT_EQ(table->localizedStringForKey("NEW BEST"), "NEW BEST");
    EXPECT_EQ(capture.text(), "");
}

TEST_F(LocalizationTest, TranslationWithOtherSpecifiersFallsBackToTheKey) {
    // The first three texts would make a printf-style call read its arguments wrongly: %s where a
    // %d is passed, two strings for three, and a %n for a key that takes no argument. The last one
    // only moves %d across %%, which consumes no argument, so it is kept.
    writeTable("de", "<key>LEVEL %d</key><string>LEVEL %s</string>"
                     "<key>%s! %s %s!! Awesome!</key><string>%s! %s!! Super!</string>"
                     "<key>TIME:</key><string>ZEIT: %n</string>"
                     "<key>100%% %d</key><string>%d zu 100%%</string>");
    LocalizedString* table = tableFor("de-DE");
    EXPECT_EQ(table->localizedStringForKey("LEVEL %d"), "LEVEL %d");
    EXPECT_EQ(table->localizedStringForKey("%s! %s %s!! Awesome!"), "%s! %s %s!! Awesome!");
    EXPECT_EQ(table->localizedStringForKey("TIME:"), "TIME:");
    EXPECT_EQ(table->localizedStringForKey("100%% %d"), "%d zu 100%%");
}

TEST_F(LocalizationTest, TheHubsLookupFollowsTheLanguageTheHubHolds) {
    Director::instance().setLanguageCode("ja-JP");
    // Dropping the hub makes the next lookup build its table under ja-JP; a hub that already
    // existed could still hold another language.
    Sharer::purge();
    EXPECT_EQ(Sharer::tr("NEW BEST"), "ベスト更新");
    Sharer::shareApp()->shareLocalizedString()->changeLanguage(8);
    EXPECT_EQ(Sharer::tr("Start"), "Старт!");
    EXPECT_EQ(Sharer::tr("no such key"), "no such key");
}

TEST_F(LocalizationTest, APictureWithWordsTakesItsChineseVariantOnAChineseDeviceWhenItExists) {
    const struct {
        const char* device;
        const char* chinese; // the variant asked for
        const char* shown;
    } cases[] = {{"zh-CN", "gameLogoCN.png", "gameLogoCN.png"},
                 {"zh-TW", "gameLogoCN.png", "gameLogoCN.png"},
                 {"zh-HK", "gameLogoCN.png", "gameLogoCN.png"}, // Chinese pictures, English texts
                 {"en-US", "gameLogoCN.png", "gameLogo.png"},
                 {"ja-JP", "gameLogoCN.png", "gameLogo.png"},
                 {"zh-CN", "noSuchPictureCN.png", "gameLogo.png"}};
    for (const auto& c : cases) {
        Director::instance().setLanguageCode(c.device);
        EXPECT_STREQ(LocalizedString::picture("gameLogo.png", c.chinese), c.shown) << c.device << " " << c.chinese;
    }
}

TEST(FormatSpecifiers, SameConversionsInTheSameOrder) {
    // Only the conversions count: flags, width, precision and the l modifier are ignored, so
    // %05.2f matches %f and %ld matches %d. Order matters, as "%s %d" against "%d %s" shows. A
    // lone % is not the same as %%, but it matches another lone %.
    const struct {
        const char* key;
        const char* text;
        bool same;
    } cases[] = {{"LEVEL %d", "NIVEAU %d", true},     {"LEVEL %d", "%d. SZINT", true},
                 {"LEVEL %d", "LEVEL %s", false},     {"LEVEL %d", "LEVEL", false},
                 {"%s %d", "%d %s", false},           {"%05.2f", "%f", true},
                 {"%ld", "%d", true},                 {"50%%", "50 %%", true},
                 {"50%%", "50%", false},              {"plain", "%s", false},
                 {"%s", "%-10s", true},               {"x %", "x %", true}};
    for (const auto& c : cases) EXPECT_EQ(LocalizedString::sameSpecifiers(c.key, c.text), c.same) << c.key;
}

TEST_F(LocalizationTest, EveryShippedTableLoadsWithTextsOnlyAndMatchingSpecifiers) {
    for (int language = 0; language < LocalizedString::kLanguageCount; ++language) {
        ASSERT_TRUE(LocalizedString::isSupport(language)) << language;
        const ValueMap table = Files::instance().getValueMapFromFile(LocalizedString::languageText(language) +
                                                                      std::string(".plist"));
        // The lower bound catches a table that is empty or cut short, which the loop below would
        // pass without a complaint.
        EXPECT_GT(table.size(), 90u) << language;
        for (const auto& [key, value] : table) {
            EXPECT_EQ(value.type(), Value::Type::String) << language << " " << key;
            // At run time a mismatch shows the English key in place of the translation, so a bad
            // entry is caught here instead.
            EXPECT_TRUE(LocalizedString::sameSpecifiers(key, value.asString())) << language << " " << key;
        }
    }
    // An unsupported number still gets the text "en", so languageText alone cannot tell whether a
    // language has a table; isSupport has to be asked.
    EXPECT_EQ(std::string(LocalizedString::languageText(18)), "en");
    EXPECT_FALSE(LocalizedString::isSupport(18));
}

TEST_F(LocalizationTest, CheckerLogsKeysTheOtherTableLacks) {
    writeTable("it", "<key>Start</key><string>Via!</string><key>Rate</key><string>Valuta</string>");
    writeTable("es", "<key>Start</key><string>¡Ya!</string>");
    LogCapture capture;
    // The check runs one way, from the first language to the second: Rate is in table 4 (it) but
    // not in 6 (es) and is logged, while Start is in both and is not.
    LocalizedString::langaugeChecker(4, 6, false);
    EXPECT_TRUE(capture.contains("==========================check 4 begin=========================="));
    EXPECT_TRUE(capture.contains("NO STRING FOR KEY = Rate"));
    EXPECT_FALSE(capture.contains("KEY = Start"));
    EXPECT_TRUE(capture.contains("==========================check 4 end  =========================="));
}

} // namespace
} // namespace eng::test
