// A child process of the start-up tests (width/east_asian_test.cpp): the width
// library decides its flags and its cluster mode from the environment this
// process was started with, and this prints what it decided, as
//   probe:<eastAsian><narrowBoxDrawing>:<Width("é")>:<Width("─")>:<mode>:<cluster
//   mode>:<Width("🇨🇳")>
#include <cstdio>

#include "width/east_asian.hpp"
#include "width/width.hpp"

int main() {
  namespace width = valquin::width;
  const width::Flags flags = width::CurrentFlags();
  std::printf("probe:%d%d:%d:%d:%s:%d:%d\n", flags.eastAsian, flags.narrowBoxDrawing,
              width::Width("é"), width::Width("─"), width::EastAsianMode().c_str(),
              static_cast<int>(width::CurrentClusterMode()), width::Width("🇨🇳"));
}
