#pragma once
// Helpers shared by the table engine's tests. Not installed.

#include <initializer_list>
#include <string>
#include <string_view>

namespace valquin::table::test_support {

// Lines of expected output, one source line each, every one ended by "\n".
inline std::string lines(std::initializer_list<std::string_view> ls) {
  std::string s;
  for (auto l : ls) {
    s += l;
    s += '\n';
  }
  return s;
}

}  // namespace valquin::table::test_support
