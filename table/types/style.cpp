#include "table/types/style.hpp"

#include <cstddef>

#include "width/escape.hpp"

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

// The SGR parameters of seq ("\x1b[1;31m" gives "1;31"), or nullopt-like
// false when seq is another sequence (an OSC, a cursor move, a private SGR).
bool sgrParams(std::string_view seq, std::string_view& params) {
  if (seq.size() < 3 || seq[1] != '[' || seq.back() != 'm') return false;
  params = seq.substr(2, seq.size() - 3);
  for (const char c : params)
    if ((c < '0' || c > '9') && c != ';' && c != ':') return false;
  return true;
}

// Where the parameters after the last reset in params begin (params.size()
// when the reset is the last one), or npos when nothing in params resets.
// The numbers of an extended colour (38;5;n, 38;2;r;g;b) are no reset.
std::size_t afterLastReset(std::string_view params) {
  std::size_t after = std::string_view::npos;
  std::size_t pos = 0;
  int skip = 0;  // parameters of an extended colour still to pass
  int extended = -1;  // after 38, 48 or 58: which form follows
  while (true) {
    const std::size_t end = std::min(params.find(';', pos), params.size());
    const std::string_view param = params.substr(pos, end - pos);
    const std::string_view main = param.substr(0, param.find(':'));
    int value = 0;
    for (const char c : main) value = value > 1000 ? value : value * 10 + (c - '0');
    if (extended >= 0) {
      skip = value == 5 ? 1 : value == 2 ? 3 : 0;
      extended = -1;
    } else if (skip > 0) {
      --skip;
    } else if ((value == 38 || value == 48 || value == 58) && param.find(':') == param.npos) {
      extended = value;
    } else if (value == 0) {
      after = end == params.size() ? end : end + 1;
    }
    if (end == params.size()) break;
    pos = end + 1;
  }
  return after;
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
  std::size_t esc = text.find('\x1b');
  if (esc == std::string_view::npos) {
    out.reserve(out.size() + sequence.size() + text.size() + kReset.size());
    out += sequence;
    out += text;
    out += kReset;
    return;
  }
  // The style is put in force lazily: before the first text or SGR, and
  // again before whatever follows a reset, so that a text ending in a reset
  // gets no second one and a link's close needs no style.
  bool pending = true;
  auto open = [&] {
    if (pending) out += sequence;
    pending = false;
  };
  const width::EscapePattern escapes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = text[pos] == '\x1b' ? escapes.MatchAt(text, pos) : 0;
    if (len == 0) {
      std::size_t next = text.find('\x1b', pos + 1);
      if (next == std::string_view::npos) next = text.size();
      open();
      out += text.substr(pos, next - pos);
      pos = next;
      continue;
    }
    const std::string_view seq = text.substr(pos, len);
    pos += len;
    std::string_view params;
    if (!sgrParams(seq, params)) {
      out += seq;
      continue;
    }
    const std::size_t after = afterLastReset(params);
    if (after == std::string_view::npos) {
      open();
      out += seq;
      continue;
    }
    // What came before the reset is undone by it; what follows it is laid
    // over the style.
    out += kReset;
    pending = true;
    if (after < params.size()) {
      open();
      out += "\x1b[";
      out += params.substr(after);
      out += 'm';
    }
  }
  if (!pending) out += kReset;
}

}  // namespace valquin::table
