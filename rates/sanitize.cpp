#include "rates/sanitize.hpp"

#include "width/utf8.hpp"

namespace valquin::rates {

std::string NeutralizeControls(std::string_view text, bool keepCrBeforeLf) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [cp, length] = width::DecodeUtf8(text, at);
    if (cp == width::kInvalidByte) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 0x80 && byte <= 0x9F) {
        out += replacement;
      } else {
        out += text[at];
      }
      ++at;
      continue;
    }
    const bool crBeforeLf = cp == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    const bool control = (cp < 0x20 && cp != '\t' && cp != '\n' && !(keepCrBeforeLf && crBeforeLf)) ||
                         (cp >= 0x7F && cp <= 0x9F);
    if (control) {
      out += replacement;
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

}  // namespace valquin::rates
