#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <limits>

#include "width/code_point_internal.hpp"
#include "width/text_internal.hpp"

namespace valquin::width {

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = DecodeUtf8(p + i, text.size() - i);
    if (d.cp == kInvalidByte) {
      out.push_back(text[i]);
    } else if (d.cp < 0x80) {
      out.push_back(static_cast<char>(d.cp >= 'A' && d.cp <= 'Z' ? d.cp + ('a' - 'A') : d.cp));
    } else {
      char buf[U8_MAX_LENGTH];
      std::size_t len = 0;
      const UChar32 lower = u_tolower(static_cast<UChar32>(d.cp));
      U8_APPEND_UNSAFE(buf, len, lower);
      out.append(buf, len);
    }
    i += d.size;
  }
  return out;
}

std::string_view trimSpace(std::string_view text) noexcept {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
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
    if (magnitude > (static_cast<unsigned long long>(kMax) + 1 - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  if (negative) {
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
