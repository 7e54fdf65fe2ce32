#pragma once
// Writes the running scene and the overlay node as one JSON object (the runner's `dump` command):
// {"frame", "time", "design", "frame_size", "scene", "overlay"}, each node with its geometry, appearance,
// text (labels only), world bounding box in design units and children in drawing order.
#include <string>

namespace eng {
class Node;
}

namespace marovel {

/// Appends `text` as a JSON string literal: quotes, backslashes and control characters escaped, valid
/// UTF-8 passed through, invalid bytes replaced by U+FFFD so the output stays valid JSON.
void appendJsonString(std::string& out, const std::string& text);

/// One node and its subtree as JSON; "null" for a null node.
std::string nodeToJson(const eng::Node* node);

/// The whole dump of the director's current state.
std::string sceneDumpJson();

/// Writes sceneDumpJson() to `path`; false when the file cannot be written.
bool writeSceneDump(const std::string& path);

} // namespace marovel
