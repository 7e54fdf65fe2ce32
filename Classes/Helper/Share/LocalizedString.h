#pragma once
// Shown texts are looked up under their English text; a missing translation shows the key itself.
// Reached through the hub (Sharer::shareLocalizedString).
#include <string>

#include "base/Ref.h"

class LocalizedString : public eng::Ref {
public:
    /// `language` is the engine's language value (0 = English).
    static LocalizedString* create(int language);
    bool init() { return true; }

    std::string localizedStringForKey(const std::string& key) const;
    int getLanguage() const { return language_; }
    /// The language text of the current language ("en", "cns", "fr", ...; "en" outside the known ones).
    std::string getLanguageString() const;

    explicit LocalizedString(int language) : language_(language) {}

private:
    int language_;
};
