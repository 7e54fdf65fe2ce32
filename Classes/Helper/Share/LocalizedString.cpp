#include "Helper/Share/LocalizedString.h"

// The string tables arrive with the localisation service; until then every key is its English text.
std::string LocalizedString::localizedStringForKey(const std::string& key) { return key; }
