#include "Helper/Share/LocalizedString.h"

LocalizedString* LocalizedString::create(int language) { return eng::createAutoreleased<LocalizedString>(language); }

// The string tables arrive with the localisation service; until then every key is its English text.
std::string LocalizedString::localizedStringForKey(const std::string& key) const { return key; }

std::string LocalizedString::getLanguageString() const {
    static const char* const kTexts[] = {"en", "cns", "cnt", "fr", "it", "de", "es", "nl", "ru",
                                         "ko", "jp", "hu", "pt", "ar", "vi", "th", "id", "tr"};
    const int count = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
    return language_ >= 0 && language_ < count ? kTexts[language_] : "en";
}
