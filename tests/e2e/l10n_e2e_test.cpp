// End-to-end: the language the player sees, chosen from --language and the stored choice, and pictures of
// the result screen and the quit dialog in the scripts that need shaping, their own fonts or right-to-left,
// of numbers inside Arabic and Thai lines, and of a wrapped message. The pictures stay in the build folder
// (l10n_screens/) to be looked at.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "LocalServer.h"
#include "RunnerFixture.h"

using marovel::test::Json;
namespace fs = std::filesystem;

namespace {

// Callers append their own commands straight after this, so it has to end in a newline and on the
// result screen; the 12 seconds must cover the bot's whole run.
const std::string kToClassicResult = "wait 5\nstart Classic\nautoplay on\nwait 12\n";

// Searches depth first and compares whole strings, so a label with anything before or after the
// words doesn't match. Visibility isn't looked at: a hidden label counts as found.
bool hasText(const Json& node, const std::string& text) {
    if (node.has("text") && node["text"].string == text) return true;
    for (const Json& child : node["children"].array)
        if (hasText(child, text)) return true;
    return false;
}

class Languages : public marovel::test::Runner {
protected:
    // Replaces the whole store file with this one key, so call it after clearing the data folder
    // and before the run that should read it. The tests here use 8 for Russian, 13 for Arabic and
    // 15 for Thai.
    void storeLanguage(int number) {
        fs::create_directories(file("data"));
        std::ofstream(file("data") / "UserDefault.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userDefault version=\"1\">"
               "<int key=\"constLanguageTypeKey\" value=\""
            << number << "\"/></userDefault>";
    }
    Json resultDump(const std::vector<std::string>& extra) {
        return playSmallFrame(kToClassicResult + "dump d.json\n", extra);
    }
    // The folder sits beside the binaries' folder and is not cleared between runs, so a test has
    // to delete its old pictures itself.
    static fs::path screens() {
        const fs::path out = fs::path(MAROVEL_BIN_DIR).parent_path() / "l10n_screens";
        fs::create_directories(out);
        return out;
    }
};

TEST_F(Languages, DeviceCodeWithRegionChoosesTheTableAndUnknownOnesShowEnglish) {
    // The region matters for Chinese: zh-TW must give 再來一次, where zh-CN gives 再来一次 in the pictures
    // test below.
    EXPECT_TRUE(hasText(resultDump({"--language", "ja-JP"})["scene"], "もう一回"));
    EXPECT_TRUE(hasText(resultDump({"--language", "pl"})["scene"], "again"));
    EXPECT_TRUE(hasText(resultDump({"--language", "zh-TW"})["scene"], "再來一次"));
}

TEST_F(Languages, JapaneseOnTheSelectionAndSettingsScreens) {
    // The opening script is worked out under the same language flag it is replayed with below.
    const std::optional<std::string> open = toSelection("--language ja-JP");
    ASSERT_TRUE(open);
    const Json selection = playSmallFrame(*open + "wait 0.5\ndump d.json\n", {"--language", "ja-JP"});
    EXPECT_TRUE(hasText(selection["scene"], "クラシック"));
    EXPECT_TRUE(hasText(selection["scene"], "次へ"));
    // A fresh run that goes to the settings by a fixed tap position, so moving that button breaks
    // this step.
    const Json settings = playSmallFrame("wait 5\ntap 192 194\nwait 0.5\ndump d.json\n", {"--language", "ja-JP"});
    EXPECT_TRUE(hasText(settings["scene"], "評価する"));
    EXPECT_TRUE(hasText(settings["scene"], "サウンド：ピアノ"));
}

TEST_F(Languages, StoredLanguageOverridesTheDevice) {
    // The device asks for Japanese, so Russian on the screen can only have come from the store.
    storeLanguage(8);
    EXPECT_TRUE(hasText(resultDump({"--language", "ja-JP"})["scene"], "Ещё раз"));
}

TEST_F(Languages, ResultScreenAndQuitDialogPictures) {
    const fs::path out = screens();
    const struct {
        const char* name;
        const char* device;
        int stored; // -1: the device's language
        const char* again;
        const char* quit;
    } cases[] = {{"ar", "ar-EG", -1, "مرة أخرى", "هل تريد الخروج فعلًا؟"},
                 {"jp", "ja-JP", -1, "もう一回", "本当に終了しますか？"},
                 {"cns", "zh-CN", -1, "再来一次", "确定要退出吗？"},
                 {"cnt", "zh-TW", -1, "再來一次", "確定要退出嗎？"},
                 {"th", "en", 15, "เล่นอีกครั้ง", "แน่ใจนะว่าจะออกจากเกม?"},
                 {"ru", "ru-RU", -1, "Ещё раз", "Точно хотите выйти?"},
                 {"ko", "ko-KR", -1, "다시 하기", "정말 종료할까요?"}};
    for (const auto& c : cases) {
        // A stored language beats the device's, so without this the 15 stored for "th" would still
        // be there for "ru" and show Thai.
        fs::remove_all(file("data"));
        if (c.stored >= 0) storeLanguage(c.stored);
        const std::string result = (out / (std::string(c.name) + "_result.png")).string();
        const std::string quit = (out / (std::string(c.name) + "_quit.png")).string();
        // A picture left by an earlier run would satisfy the size checks even if this run wrote
        // none.
        fs::remove(result);
        fs::remove(quit);
        // One dump serves both checks: the dialog goes into the overlay while the result screen
        // stays in the scene beneath it.
        const Json dump = playSmallFrame(kToClassicResult + "screenshot " + result +
                                             "\nkey back\nwait 0.6\nscreenshot " + quit + "\ndump d.json\n",
                                         {"--language", c.device, "--size", "540x960"});
        EXPECT_TRUE(hasText(dump["scene"], c.again)) << c.name;
        EXPECT_TRUE(hasText(dump["overlay"], c.quit)) << c.name;
        // The size only shows that a picture was written; the shaping of the letters is left to
        // the eye. A missing file makes file_size throw, which also fails the test.
        EXPECT_GT(fs::file_size(result), 1000u) << c.name;
        EXPECT_GT(fs::file_size(quit), 1000u) << c.name;
    }
}

// Race's level line puts a number after the words ("المستوى 1" reads with the 1 at its left); the server's
// maintenance message is the longest text a popup shows, wrapped in its 440-unit box.
TEST_F(Languages, NumbersInsideLinesAndWrappedMessagePictures) {
    nettest::LocalServer server;
    // The popup is expected to show the game's own translated message, not the "maintenance" text
    // sent here.
    server.http().Post("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"error\":1000,\"error_info\":\"maintenance\",\"reconnect\":60}", "application/json");
    });
    server.start();
    const fs::path out = screens();
    // No --language is passed in this test, so the stored number alone picks the language.
    const struct {
        const char* name;
        int stored;
        const char* level;
        const char* message;
    } cases[] = {{"ar", 13, "المستوى 1", "الخادم قيد الصيانة، سنعود قريبًا!"},
                 {"th", 15, "ด่าน 1", "เซิร์ฟเวอร์กำลังปิดปรับปรุง แล้วเราจะกลับมาเร็วๆ นี้!"}};
    for (const auto& c : cases) {
        fs::remove_all(file("data"));
        storeLanguage(c.stored);
        const std::string race = (out / (std::string(c.name) + "_race.png")).string();
        const std::string maintenance = (out / (std::string(c.name) + "_maintenance.png")).string();
        fs::remove(race);
        fs::remove(maintenance);
        const Json raceDump = playSmallFrame("wait 5\nstart Race\nwait 0.5\nscreenshot " + race + "\ndump d.json\n",
                                             {"--size", "540x960"});
        EXPECT_TRUE(hasText(raceDump["scene"], c.level)) << c.name;
        // The popup depends on the server's reply, hence the wait on the network before the
        // picture. The query mark in "/?" leaves the path as "/", which the handler above answers.
        const Json popupDump = playSmallFrame("wait 1\nwaitnet 15\nwait 0.5\nscreenshot " + maintenance +
                                                  "\ndump d.json\n",
                                              {"--size", "540x960", "--service-url", server.url("/?")});
        // The match is exact, so the wrapped label must still be dumped as one string without line
        // breaks.
        EXPECT_TRUE(hasText(popupDump["overlay"], c.message)) << c.name;
        EXPECT_GT(fs::file_size(race), 1000u) << c.name;
        EXPECT_GT(fs::file_size(maintenance), 1000u) << c.name;
    }
}

} // namespace
