#pragma once
// Shown texts are looked up under their English text in the current language's string file
// ("<language text>.plist"); a text without a translation shows the key itself.
// Reached through the hub (Sharer::shareLocalizedString; Sharer::tr for a text). Pictures with words on
// them have a Chinese variant, chosen by picture().
#include <string>

#include "base/Ref.h"
#include "files/Value.h"

class LocalizedString : public eng::Ref {
public:
    /// Languages 0..17 have string files; 18 (nb) and 19 (pl) are device languages without one.
    static constexpr int kLanguageCount = 18;
    static constexpr const char* kLanguageKey = "constLanguageTypeKey";

    /// `language` is where the table starts (the hub gives 0); the stored or device language then wins
    /// when it is supported.
    static LocalizedString* create(int language);
    explicit LocalizedString(int language);
    bool init() { return true; }

    /// A copy: changing the language frees the strings the answer came from.
    std::string localizedStringForKey(const std::string& key) const;
    int getLanguage() const { return language_; }
    std::string getLanguageString() const { return languageText(language_); }
    /// "en" for every number outside 0..17.
    static const char* languageText(int language);
    static bool isSupport(int language);
    void changeLanguage(int language);
    void saveLanguageType(int language);
    void createNewDictLang();
    /// Development check: logs every key of a's file that b's file lacks (and, verbose, every pair).
    static void langaugeChecker(int a, int b, bool verbose);

    /// The picture with words on it to show: `chinese` when the device language is Chinese and that file
    /// exists, else `plain` (one of the two pointers given).
    static const char* picture(const char* plain, const char* chinese);

    /// Same conversion specifiers in the same order ("%%" is no specifier): a translation that differs
    /// would drive a printf-style fill with the wrong arguments.
    static bool sameSpecifiers(const std::string& key, const std::string& text);

private:
    static std::string fileName(int language) { return std::string(languageText(language)) + ".plist"; }

    int language_;
    bool hasStrings_ = false;
    eng::ValueMap strings_;
};
