/*
 * Supplies Environment's two lookups: getenv on the live process environment, and a fixed map,
 * each reading a missing name as "".
 */
#include "width/environment.hpp"

#include <cstdlib>
#include <memory>

namespace valquin::width {

Environment Environment::Process() {
  return Environment([](std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::string(value) : std::string();
  });
}

Environment Environment::FromMap(std::map<std::string, std::string, std::less<>> vars) {
  // The map sits behind a shared_ptr, so every copy of the returned lambda shares one map.
  auto shared =
      std::make_shared<const std::map<std::string, std::string, std::less<>>>(std::move(vars));
  return Environment([shared](std::string_view name) {
    auto it = shared->find(name);
    return it == shared->end() ? std::string() : it->second;
  });
}

}  // namespace valquin::width
