#include "width/text_walk.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "width/cluster_internal.hpp"
#include "width/escape.hpp"
#include "width/escape_state.hpp"
#include "width/utf8.hpp"

namespace valquin::width {
namespace {

constexpr char kEsc = '\x1b';

// What an OSC 8 link may carry besides its frame: printable ASCII and
// characters from U+00A0 on that reorder nothing. A control inside would be
// acted on by a terminal that ends the command early (xterm ends it at any
// ESC), so such a "link" is an OSC to neutralise, not a link to keep.
bool plainBody(std::string_view body) noexcept {
  for (std::size_t i = 0; i < body.size();) {
    if (IsPrintableAscii(body[i])) {
      ++i;
      continue;
    }
    const Decoded d = DecodeUtf8(body, i);
    if (d.cp == kInvalidByte || d.cp < 0xA0 || IsBidiControl(d.cp)) return false;
    i += d.size;
  }
  return true;
}

// An OSC sequence (whole) named: LinkOpen, LinkClose or Osc. An OSC 8 is
// ESC "]8;" params ";" URI, then BEL or ESC "\"; an empty URI closes.
PieceKind oscKind(std::string_view seq) noexcept {
  if (!seq.starts_with("\x1b]8;")) return PieceKind::Osc;
  std::string_view body = seq.substr(4);
  body.remove_suffix(body.ends_with('\a') ? 1 : 2);
  const std::size_t semi = body.find(';');
  if (semi == std::string_view::npos || !plainBody(body)) return PieceKind::Osc;
  return semi + 1 < body.size() ? PieceKind::LinkOpen : PieceKind::LinkClose;
}

// The escape piece at text[pos] (ESC). noOsc and noString hold where an
// unterminated opening was last found to reach (see TextWalk).
Piece escapeAt(std::string_view text, std::size_t pos, std::size_t& noOsc,
               std::size_t& noString) noexcept {
  const std::size_t n = text.size();
  if (pos + 1 >= n || !IsPrintableAscii(text[pos + 1])) return {PieceKind::C0, text.substr(pos, 1)};
  const char kind = text[pos + 1];
  const auto lineEnd = [&] {
    const void* lf = std::memchr(text.data() + pos, '\n', n - pos);
    return lf == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
  };
  if (kind == '[' || (kind == ']' && pos >= noOsc)) {
    if (const std::size_t len = Filter().MatchAt(text, pos); len > 0) {
      const std::string_view seq = text.substr(pos, len);
      if (kind == ']') return {oscKind(seq), seq};
      return {IsSgr(seq) ? PieceKind::Sgr : PieceKind::Csi, seq};
    }
    // No terminator up to the line feed: none for any OSC opening before
    // it, nor (needing ESC "\" alone) for any string sequence.
    if (kind == ']') noOsc = noString = std::max(noString, lineEnd());
  } else if ((kind == 'P' || kind == 'X' || kind == '^' || kind == '_') && pos >= noString) {
    if (const std::size_t len = StringSequenceAt(text, pos); len > 0) {
      return {PieceKind::StringSequence, text.substr(pos, len)};
    }
    noString = lineEnd();
  }
  return {PieceKind::EscapeChar, text.substr(pos, 2)};
}

// A byte of x is below 0x20 or above 0x7E. Exact for "any", though a borrow
// or carry may mark a byte beside a marked one.
constexpr bool anyUnprintable(std::uint64_t x) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const std::uint64_t below = (x - 0x20 * kOnes) & ~x & kHigh;
  const std::uint64_t above = ((x + kOnes) | x) & kHigh;
  return (below | above) != 0;
}

}  // namespace

std::size_t PrintableAsciiEnd(std::string_view text, std::size_t pos) noexcept {
  const std::size_t n = text.size();
  for (std::uint64_t word; pos + 8 <= n; pos += 8) {
    std::memcpy(&word, text.data() + pos, 8);
    if (anyUnprintable(word)) break;
  }
  while (pos < n && IsPrintableAscii(text[pos])) ++pos;
  return pos;
}

Piece EscapeAt(std::string_view text, std::size_t pos) noexcept {
  std::size_t noOsc = 0, noString = 0;
  return escapeAt(text, pos, noOsc, noString);
}

TextWalk::TextWalk(std::string_view text) : TextWalk(text, CurrentClusterMode()) {}

TextWalk::TextWalk(std::string_view text, ClusterMode mode) noexcept
    : text_(text), clusters_(mode != ClusterMode::CodePoints) {}

bool TextWalk::Next(Piece& piece) noexcept {
  const std::size_t n = text_.size();
  if (pos_ >= n) return false;
  const char c = text_[pos_];
  if (IsPrintableAscii(c)) {
    std::size_t end = PrintableAsciiEnd(text_, pos_ + 1);
    // In the cluster modes the run's last byte may begin a cluster with
    // what follows (a combining mark after "e"): it is the next piece's.
    if (clusters_ && end < n && static_cast<unsigned char>(text_[end]) >= 0x80) {
      if (end - pos_ == 1) {
        nonAscii(piece);
        return true;
      }
      --end;
    }
    piece = {PieceKind::Ascii, text_.substr(pos_, end - pos_)};
    pos_ = end;
    return true;
  }
  if (c == kEsc) {
    piece = escapeAt(text_, pos_, noOscBefore_, noStringBefore_);
  } else if (static_cast<unsigned char>(c) < 0x20) {
    piece = {PieceKind::C0, text_.substr(pos_, 1)};
  } else if (c == '\x7f') {
    piece = {PieceKind::Del, text_.substr(pos_, 1)};
  } else {
    nonAscii(piece);
    return true;
  }
  pos_ += piece.text.size();
  return true;
}

// The piece that starts with a byte of 0x80 or more, or (in the cluster
// modes) an ASCII character that may lead a cluster.
void TextWalk::nonAscii(Piece& piece) noexcept {
  const Decoded d = DecodeUtf8(text_, pos_);
  const std::size_t at = pos_;
  const PieceKind kind = CharacterKind(d.cp, static_cast<unsigned char>(text_[at]));
  // Bidi controls and C1 controls are Control to the cluster rules, so a
  // cluster never holds one.
  const std::size_t size =
      kind == PieceKind::Cluster && clusters_ ? scanCluster(text_, at, Flags{}).end - at : d.size;
  pos_ = at + size;
  // Written in place: a returned piece, copied whole, waits for its parts.
  piece.kind = kind;
  piece.text = text_.substr(at, size);
}

}  // namespace valquin::width
