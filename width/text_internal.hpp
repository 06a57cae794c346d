#pragma once
// Small text helpers for reading environment values and configuration lines.

#include <string>
#include <string_view>

namespace valquin::width {

// The ASCII letters lower-cased, every other byte kept: the names the
// environment rules compare with are all ASCII.
std::string lowerCase(std::string_view text);

// text without leading and trailing ASCII white space.
std::string_view trimSpace(std::string_view text) noexcept;

// A decimal integer with an optional sign and nothing else; a value out of
// range saturates at the largest (or smallest) integer. false, with value
// untouched, when the text is not such an integer.
bool parseInteger(std::string_view text, long long& value) noexcept;

}  // namespace valquin::width
