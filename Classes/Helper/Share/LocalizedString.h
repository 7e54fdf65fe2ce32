#pragma once
// Shown texts are looked up under their English text; a missing translation shows the key itself.
#include <string>

class LocalizedString {
public:
    static std::string localizedStringForKey(const std::string& key);
};
