#include "table/types/style.hpp"

#include <cstddef>

#include "width/escape.hpp"
#include "width/escape_state.hpp"

namespace valquin::table {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

void appendCodes(std::string& out, const std::vector<int>& codes, bool& first) {
  for (const int code : codes) {
    // Anything else would not be read as one parameter.
    if (code < 0 || code > 255) continue;
    if (!first) out += ';';
    out += std::to_string(code);
    first = false;
  }
}

Tint codes(int code) { return Tint{.FG = {code}, .BG = {}}; }

}  // namespace

std::vector<int> Color::Codes(bool background) const {
  const int base = background ? 40 : 30;
  switch (kind_) {
    case Kind::Named:
      return {a_ < 8 ? base + a_ : base + 60 + (a_ - 8)};
    case Kind::Palette:
      return {base + 8, 5, a_};
    case Kind::Rgb:
      return {base + 8, 2, a_, b_, c_};
  }
  return {};
}

std::string Tint::Sequence() const {
  std::string out = "\x1b[";
  bool first = true;
  appendCodes(out, FG, first);
  appendCodes(out, BG, first);
  if (first) return {};
  out += 'm';
  return out;
}

std::string Tint::Apply(std::string_view text) const {
  std::string out;
  AppendStyled(out, Sequence(), text);
  return out;
}

Tint& operator|=(Tint& left, const Tint& right) {
  left.FG.insert(left.FG.end(), right.FG.begin(), right.FG.end());
  left.BG.insert(left.BG.end(), right.BG.begin(), right.BG.end());
  return left;
}

Tint operator|(Tint left, const Tint& right) { return left |= right; }

Tint Bold() { return codes(1); }
Tint Dim() { return codes(2); }
Tint Italic() { return codes(3); }
Tint Underline() { return codes(4); }
Tint Reverse() { return codes(7); }
Tint Strike() { return codes(9); }
Tint Foreground(Color c) { return Tint{.FG = c.Codes(false), .BG = {}}; }
Tint Background(Color c) { return Tint{.FG = {}, .BG = c.Codes(true)}; }

void AppendStyled(std::string& out, std::string_view sequence, std::string_view text) {
  if (sequence.empty() || text.empty()) {
    out += text;
    return;
  }
  if (text.find('\x1b') == std::string_view::npos) {
    out.reserve(out.size() + sequence.size() + text.size() + kReset.size());
    out += sequence;
    out += text;
    out += kReset;
    return;
  }
  // The style is the text's ground: what the text's own SGR sequences have
  // put in force is laid over it, and what they switch off (a reset, 22,
  // 39, …) falls back to it. So the look of each character depends on the
  // text before it alone, and a line of a wrapped text, which re-opens the
  // state in force where it starts, looks as it did in the whole text.
  // Before text that follows a change, the terminal is reset and given the
  // style and the text's attributes again.
  width::EscapeState state;
  bool opened = false;  // something of ours is in force on the terminal
  bool stale = true;    // the look must be put in force before the next text
  const width::EscapePattern escapes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = text[pos] == '\x1b' ? escapes.MatchAt(text, pos) : 0;
    if (len == 0) {
      std::size_t next = text.find('\x1b', pos + 1);
      if (next == std::string_view::npos) next = text.size();
      if (stale) {
        if (opened) out += kReset;
        out += sequence;
        out += state.OpenAttributes();
        opened = true;
        stale = false;
      }
      out += text.substr(pos, next - pos);
      pos = next;
      continue;
    }
    const std::string_view seq = text.substr(pos, len);
    pos += len;
    if (width::IsSgr(seq)) {
      state.Feed(seq);
      stale = true;
    } else {
      out += seq;
    }
  }
  if (opened) out += kReset;
}

}  // namespace valquin::table
