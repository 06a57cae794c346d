// Placeholder bodies; the real ones come with the cluster data.
#include "width/cluster.hpp"

namespace valquin::width {

void SetClusterMode(ClusterMode) {}
ClusterMode CurrentClusterMode() { return ClusterMode::CodePoints; }
void SetFlags(Flags) {}
std::vector<std::string_view> Graphemes(std::string_view text) {
  if (text.empty()) return {};
  return {text};
}

}  // namespace valquin::width
