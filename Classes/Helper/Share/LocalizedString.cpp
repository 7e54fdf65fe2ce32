#include "Helper/Share/LocalizedString.h"

LocalizedString* LocalizedString::create(int language) { return eng::createAutoreleased<LocalizedString>(language); }

// The string tables arrive with the localisation service; until then every key is its English text.
std::string LocalizedString::localizedStringForKey(const std::string& key) const { return key; }
