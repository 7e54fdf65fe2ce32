// End-to-end: the language the player sees, chosen from --language and the stored choice, and pictures of
// the result screen and the quit dialog in the scripts that need shaping, their own fonts or right-to-left.
// The pictures stay in the build folder (l10n_screens/) to be looked at.
#include <gtest/gtest.h>

#include <fstream>

#include "RunnerFixture.h"

using marovel::test::Json;
namespace fs = std::filesystem;

namespace {

const std::string kToClassicResult = "wait 5\nstart Classic\nautoplay on\nwait 12\n";

bool hasText(const Json& node, const std::string& text) {
    if (node.has("text") && node["text"].string == text) return true;
    for (const Json& child : node["children"].array)
        if (hasText(child, text)) return true;
    return false;
}

class Languages : public marovel::test::Runner {
protected:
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
};

TEST_F(Languages, DeviceCodeWithRegionChoosesTheTableAndUnknownOnesShowEnglish) {
    EXPECT_TRUE(hasText(resultDump({"--language", "ja-JP"})["scene"], "もう一回"));
    EXPECT_TRUE(hasText(resultDump({"--language", "pl"})["scene"], "again"));
    EXPECT_TRUE(hasText(resultDump({"--language", "zh-TW"})["scene"], "再來一次"));
}

TEST_F(Languages, JapaneseOnTheSelectionAndSettingsScreens) {
    const Json selection = playSmallFrame("wait 5\ntap 384 608\nwait 1.5\ndump d.json\n", {"--language", "ja-JP"});
    EXPECT_TRUE(hasText(selection["scene"], "クラシック"));
    EXPECT_TRUE(hasText(selection["scene"], "次へ"));
    const Json settings = playSmallFrame("wait 5\ntap 192 194\nwait 0.5\ndump d.json\n", {"--language", "ja-JP"});
    EXPECT_TRUE(hasText(settings["scene"], "評価する"));
    EXPECT_TRUE(hasText(settings["scene"], "サウンド：ピアノ"));
}

TEST_F(Languages, StoredLanguageOverridesTheDevice) {
    storeLanguage(8);
    EXPECT_TRUE(hasText(resultDump({"--language", "ja-JP"})["scene"], "Ещё раз"));
}

TEST_F(Languages, ResultScreenAndQuitDialogPictures) {
    const fs::path out = fs::path(MAROVEL_BIN_DIR).parent_path() / "l10n_screens";
    fs::create_directories(out);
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
        fs::remove_all(file("data"));
        if (c.stored >= 0) storeLanguage(c.stored);
        const std::string result = (out / (std::string(c.name) + "_result.png")).string();
        const std::string quit = (out / (std::string(c.name) + "_quit.png")).string();
        fs::remove(result);
        fs::remove(quit);
        const Json dump = playSmallFrame(kToClassicResult + "screenshot " + result +
                                             "\nkey back\nwait 0.6\nscreenshot " + quit + "\ndump d.json\n",
                                         {"--language", c.device, "--size", "540x960"});
        EXPECT_TRUE(hasText(dump["scene"], c.again)) << c.name;
        EXPECT_TRUE(hasText(dump["overlay"], c.quit)) << c.name;
        EXPECT_GT(fs::file_size(result), 1000u) << c.name;
        EXPECT_GT(fs::file_size(quit), 1000u) << c.name;
    }
}

} // namespace
