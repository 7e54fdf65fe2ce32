/*
 * Names the text alignments; TextRenderer.cpp computes with their numeric values, so order
 * matters.
 */
#pragma once

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

} // namespace eng
