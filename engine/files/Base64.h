#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding), for bytes that cannot travel as XML text.
#include <string>

namespace eng {

std::string base64Encode(const std::string& bytes);
/// False on any character outside the alphabet or a wrong length or padding.
bool base64Decode(const std::string& text, std::string& bytes);

} // namespace eng
