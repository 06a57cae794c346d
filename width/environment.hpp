#pragma once
// Environment: where the display-width code reads its variables.
//
//   Environment::Process().Get("LANG");                       // getenv, "" when unset
//   Environment::FromMap({{"LANG", "zh_CN.UTF-8"}}).Get("LANG");  // for tests
//
// An unset variable and one set to the empty text read the same: "".

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace valquin::width {

// A source of environment variables: the process environment or a fixed set.
class Environment {
 public:
  // Gives the value of a variable, "" when it is unset.
  using Lookup = std::function<std::string(std::string_view name)>;

  // Reads every variable through lookup.
  explicit Environment(Lookup lookup) : lookup_(std::move(lookup)) {}

  // The real process environment.
  static Environment Process();
  // A fixed set of variables; every other name reads as "".
  static Environment FromMap(std::map<std::string, std::string, std::less<>> vars);

  // The value of name; "" when it is unset or empty.
  std::string Get(std::string_view name) const { return lookup_ ? lookup_(name) : std::string(); }

 private:
  Lookup lookup_;
};

}  // namespace valquin::width
