/*
 * Keeps the text table of one language and answers lookups from it. The constructor settles the
 * language number and then loads the table; changeLanguage() repeats this at run time by storing
 * the new number first and reloading afterwards, since createNewDictLang() reads language_. A
 * lookup falls back to the key itself at each stage that fails: no file, no text entry, or a
 * translation whose format directives differ.
 */
#include "Helper/Share/LocalizedString.h"

#include <string_view>
#include <vector>

#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "storage/KeyValueStore.h"
#include "text/FontLocator.h"

namespace {
// The position is the language number, and the text is also the file's base name. The number is
// what gets stored, so reordering the entries would change the meaning of saved choices.
constexpr const char* kLanguageTexts[LocalizedString::kLanguageCount] = {
    "en", "cns", "cnt", "fr", "it", "de", "es", "nl", "ru", "ko", "jp", "hu", "pt", "ar", "vi", "th", "id", "tr"};

// The conversion characters of every '%' directive, in order; flags, width and precision are skipped.
std::vector<char> conversions(const std::string& text) {
    // For "%d of %5.2f%%" this collects 'd' and 'f': "5.2" is skipped, and "%%" adds nothing.
    std::vector<char> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && std::string_view("-+ #0123456789.*hlLqjzt'").find(text[j]) != std::string_view::npos)
            ++j;
        if (j >= text.size()) {
            out.push_back('?'); // a dangling '%' is never safe to fill
            break;
        }
        if (text[j] != '%') out.push_back(text[j]);
        // Resumes behind the directive, so the second '%' of "%%" does not start another one.
        i = j;
    }
    return out;
}
} // namespace

LocalizedString* LocalizedString::create(int language) { return eng::createAutoreleased<LocalizedString>(language); }

// The stored number comes first, with the device's as its default. If the result is unsupported,
// the argument stays: device language 19, nothing stored and argument 0 give 0.
LocalizedString::LocalizedString(int language) : language_(language) {
    const int device = eng::Director::instance().getCurrentLanguage();
    const int chosen = eng::KeyValueStore::instance().getIntegerForKey(kLanguageKey, device);
    if (isSupport(chosen)) language_ = chosen;
    createNewDictLang();
}

const char* LocalizedString::languageText(int language) {
    return language >= 0 && language < kLanguageCount ? kLanguageTexts[language] : "en";
}

bool LocalizedString::isSupport(int language) {
    // The range test must stand beside the file test: fileName() turns a number outside the range
    // into "en.plist", so 19 would otherwise pass for supported wherever that file exists.
    return language >= 0 && language < kLanguageCount && eng::Files::instance().isFileExist(fileName(language));
}

void LocalizedString::createNewDictLang() {
    // Han characters take the forms of the reader's language: the CJK collection's face per language.
    const int face = language_ == 1 ? 2 : language_ == 2 ? 3 : language_ == 9 ? 1 : 0;
    eng::FontLocator::instance().setCjkFace(face);
    // Emptied before the file test, so a language without a file keeps no texts of the previous
    // one.
    strings_.clear();
    hasStrings_ = eng::Files::instance().isFileExist(fileName(language_));
    if (hasStrings_) strings_ = eng::Files::instance().getValueMapFromFile(fileName(language_));
}

std::string LocalizedString::localizedStringForKey(const std::string& key) const {
    if (!hasStrings_) return key;
    const auto it = strings_.find(key);
    if (it == strings_.end() || it->second.type() != eng::Value::Type::String) {
        eng::log("can't load localized string for key = %s", key.c_str());
        return key;
    }
    std::string text = it->second.asString();
    if (!sameSpecifiers(key, text)) {
        eng::log("LocalizedString - translation of \"%s\" has other format specifiers, showing the key", key.c_str());
        return key;
    }
    return text;
}

const char* LocalizedString::picture(const char* plain, const char* chinese) {
    const bool useChinese = eng::Director::instance().isLanguageChinese() && eng::Files::instance().isFileExist(chinese);
    return useChinese ? chinese : plain;
}

bool LocalizedString::sameSpecifiers(const std::string& key, const std::string& text) {
    return conversions(key) == conversions(text);
}

void LocalizedString::changeLanguage(int language) {
    // An unsupported number is ignored before anything is stored, so the saved choice and the
    // loaded table stay as they were.
    if (language == language_ || !isSupport(language)) return;
    saveLanguageType(language);
    createNewDictLang();
}

// Neither checks the number nor reloads the table; changeLanguage() does both around this call.
void LocalizedString::saveLanguageType(int language) {
    language_ = language;
    eng::KeyValueStore::instance().setIntegerForKey(kLanguageKey, language);
    eng::KeyValueStore::instance().flush();
}

// Works in one direction only: keys that exist just in b's file go unreported until the arguments
// are swapped.
void LocalizedString::langaugeChecker(int a, int b, bool verbose) {
    eng::log("==========================check %d begin==========================", a);
    const eng::ValueMap from = eng::Files::instance().getValueMapFromFile(fileName(a));
    const eng::ValueMap to = eng::Files::instance().getValueMapFromFile(fileName(b));
    int number = 0;
    for (const auto& [key, value] : from) {
        ++number;
        const auto it = to.find(key);
        if (it == to.end() || it->second.type() != eng::Value::Type::String)
            eng::log("####### %d. NO STRING FOR KEY = %s", number, key.c_str());
        else if (verbose)
            eng::log("%d. %s => %s", number, key.c_str(), it->second.asString().c_str());
    }
    eng::log("==========================check %d end  ==========================", a);
}
