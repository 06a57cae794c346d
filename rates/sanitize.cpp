#include "rates/sanitize.hpp"

#include "width/utf8_internal.hpp"

namespace valquin::rates {
namespace {

bool isBidiControl(char32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string NeutralizeControls(std::string_view text, bool keepCrBeforeLf) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [cp, length] = width::DecodeUtf8(text, at);
    if (cp == width::kInvalidByte) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 0x80 && byte <= 0x9F) {
        out += kReplacement;
      } else {
        out += text[at];
      }
      ++at;
      continue;
    }
    const bool crBeforeLf = cp == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    const bool control =
        (cp < 0x20 && cp != '\t' && cp != '\n' && !(keepCrBeforeLf && crBeforeLf)) ||
        (cp >= 0x7F && cp <= 0x9F) || isBidiControl(cp);
    if (control) {
      out += kReplacement;
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string CutQuote(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t kept = 0;
  for (std::size_t at = 0; at < limit;) {
    // A stray byte stands alone: the decoder steps over it by one.
    const std::size_t step = width::DecodeUtf8(text, at).size;
    if (at + step > limit) break;
    at += step;
    kept = at;
  }
  std::string out(text.substr(0, kept));
  out += "\xE2\x80\xA6 (" + std::to_string(text.size() - kept) + " more bytes)";
  return out;
}

}  // namespace valquin::rates
