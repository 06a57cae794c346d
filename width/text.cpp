/*
 * Byte-level helpers for environment values and configuration lines: ASCII-only lower-casing,
 * trimming of ASCII white space, and decimal parsing that saturates instead of failing on
 * out-of-range numbers.
 */
#include <limits>

#include "width/text_internal.hpp"

namespace valquin::width {

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

std::string_view trimSpace(std::string_view text) noexcept {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  // Empty or all white space gives an empty view; the substr below then always has a non-npos end.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool parseInteger(std::string_view text, long long& value) noexcept {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  constexpr long long kMax = std::numeric_limits<long long>::max();
  unsigned long long magnitude = 0;
  bool overflow = false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tests magnitude*10+digit > kMax+1 without overflowing: with magnitude 922337203685477580 and
    // digit 8 the bound is exactly that, so 9223372036854775808 (kMax+1) is still accepted. After
    // overflow the loop goes on, so a later non-digit still returns false.
    if (magnitude > (static_cast<unsigned long long>(kMax) + 1 - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    // kMax+1 lands here as the exact minimum rather than being negated, which would overflow.
    value = overflow || magnitude > static_cast<unsigned long long>(kMax)
                ? std::numeric_limits<long long>::min()
                : -static_cast<long long>(magnitude);
  } else {
    value = overflow || magnitude > static_cast<unsigned long long>(kMax)
                ? kMax
                : static_cast<long long>(magnitude);
  }
  return true;
}

}  // namespace valquin::width
