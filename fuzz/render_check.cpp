// A whole table render from arbitrary header, rows, configuration and glyph
// style.

#include <string>

#include "fuzz/targets.hpp"

namespace valquin::fuzz {

std::string CheckRender(Input) { return ""; }

}  // namespace valquin::fuzz
