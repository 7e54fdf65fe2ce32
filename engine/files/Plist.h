#pragma once
// XML property lists: the dictionaries behind sprite frames, particles and string tables.
#include <string>

#include "files/Value.h"

namespace eng {

/// Parses an XML plist document. The root dict or array becomes a ValueMap or ValueVector Value;
/// <date> and <data> are kept as their text (data as base64 without blanks). A malformed document logs
/// "Plist::parse() - <reason>" and yields an empty ValueMap.
Value plistFromString(const std::string& xml);

/// Writes a dictionary as an XML plist document (keys sorted, so equal maps give equal text).
/// Null values are written as empty strings: plists have no null.
std::string plistToString(const ValueMap& map);

} // namespace eng
