#include "width/terminal_probe_internal.hpp"

namespace valquin::width {

std::optional<int> terminalClusterWidth(std::string_view) { return std::nullopt; }

std::optional<Flags> terminalFlags() { return std::nullopt; }

}  // namespace valquin::width
