#pragma once
// Cell formatting shared by the Blueprint's content lines and its tests.

#include <string>
#include <string_view>

#include "table/types/state.hpp"

namespace valquin::renderer {

// Appends the text of one cell, exactly width display cells wide (nothing when
// width < 1), to out:
//   left    padLeft + text + fill          (padRight only serves as the fill unit)
//   right   fill + text + padRight
//   center  fill + padLeft + text + padRight + fill, an odd cell to the right
// A fill unit is the padding text on its side, or " " when that is empty. The
// text is first cut to the room between the paddings. textWidth, when not -1,
// is the text's display width, known to the caller for a text without
// control bytes, and spares measuring it again.
void appendCell(std::string& out, std::string_view text, int width, std::string_view align,
                const table::Padding& padding, int textWidth = -1);

// The same, as a new text.
std::string formatCell(std::string_view text, int width, std::string_view align,
                       const table::Padding& padding);

}  // namespace valquin::renderer
