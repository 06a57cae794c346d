#include "width/escape.hpp"

#include <cstring>

namespace valquin::width {
namespace {
constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';

constexpr bool in(char c, unsigned char lo, unsigned char hi) noexcept {
  auto u = static_cast<unsigned char>(c);
  return u >= lo && u <= hi;
}
}  // namespace

std::string_view EscapePattern::Source() noexcept {
  static constexpr char kSource[] = "(\x1b\\[[0-?]*[ -/]*[@-~]|\x1b\\].*?(\x1b\\\\|\x07))";
  return {kSource, sizeof kSource - 1};
}

std::size_t EscapePattern::MatchAt(std::string_view text, std::size_t pos) const noexcept {
  const std::size_t n = text.size();
  if (pos + 1 >= n || text[pos] != kEsc) return 0;
  std::size_t j = pos + 2;
  if (text[pos + 1] == '[') {
    while (j < n && in(text[j], 0x30, 0x3F)) ++j;
    while (j < n && in(text[j], 0x20, 0x2F)) ++j;
    return j < n && in(text[j], 0x40, 0x7E) ? j + 1 - pos : 0;
  }
  if (text[pos + 1] == ']') {
    // Non-greedy: the first terminator ends it; "." may cross an ESC that
    // is not followed by a backslash, never a line feed.
    for (; j < n; ++j) {
      const char c = text[j];
      if (c == '\n') return 0;
      if (c == kBel) return j + 1 - pos;
      if (c == kEsc && j + 1 < n && text[j + 1] == '\\') return j + 2 - pos;
    }
  }
  return 0;
}

std::string EscapePattern::ReplaceAll(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  // An OSC opening before here has no terminator: past one that has none,
  // no later opening up to the same line feed has one either, so a text of
  // many unterminated openings is scanned once, not once per opening.
  std::size_t noOscBefore = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const void* hit = std::memchr(text.data() + i, kEsc, text.size() - i);
    if (hit == nullptr) {
      out.append(text.substr(i));
      break;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    out.append(text.substr(i, at - i));
    const bool osc = at + 1 < text.size() && text[at + 1] == ']';
    const std::size_t len = osc && at < noOscBefore ? 0 : MatchAt(text, at);
    if (len > 0) {
      i = at + len;
      continue;
    }
    if (osc && at >= noOscBefore) {
      const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
      noOscBefore = lf == nullptr
                        ? text.size()
                        : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    }
    out.push_back(kEsc);
    i = at + 1;
  }
  return out;
}

EscapePattern Filter() { return EscapePattern{}; }

std::size_t StringSequenceAt(std::string_view text, std::size_t pos) noexcept {
  const std::size_t n = text.size();
  if (pos + 1 >= n || text[pos] != kEsc) return 0;
  const char kind = text[pos + 1];
  if (kind != 'P' && kind != 'X' && kind != '^' && kind != '_') return 0;
  for (std::size_t j = pos + 2; j < n; ++j) {
    if (text[j] == '\n') return 0;
    if (text[j] == kEsc && j + 1 < n && text[j + 1] == '\\') return j + 2 - pos;
  }
  return 0;
}

}  // namespace valquin::width
