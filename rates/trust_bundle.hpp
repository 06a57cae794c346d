#pragma once
// The built-in trusted roots: the PEM text of the bundle chosen at configure
// time (CMake cache variable VALQUIN_TRUST_BUNDLE), embedded by the build.
// Defined in the generated source of target valquin_trust_bundle, which only
// the executables and tests link, so that the library itself stays free of it.

#include <string_view>

namespace valquin::rates {

extern const std::string_view trustBundle;

}  // namespace valquin::rates
