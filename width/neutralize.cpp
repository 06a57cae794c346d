#include "width/neutralize.hpp"

#include <cstdint>
#include <cstring>

#include "width/text_walk.hpp"
#include "width/utf8.hpp"

namespace valquin::width {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kEsc = '\x1b';

// A well-formed three-byte sequence whose lead byte leaves no doubt: E1 and
// E3 to EF but ED (E0 may be overlong, ED a surrogate, E2 a bidi control),
// so no C1 or bidi control. Nearly all CJK text.
bool plainThreeBytes(const unsigned char* p) noexcept {
  const unsigned b0 = p[0];
  return b0 >= 0xE1 && b0 != 0xE2 && b0 != 0xED && b0 <= 0xEF && (p[1] & 0xC0) == 0x80 &&
         (p[2] & 0xC0) == 0x80;
}

bool isStyle(PieceKind kind) noexcept {
  return kind == PieceKind::Sgr || kind == PieceKind::LinkOpen || kind == PieceKind::LinkClose;
}

// The offset from at on of the first character (or escape piece) that
// policy does not keep; text's size when there is none. Escapes are named by
// walk, whose memory of unterminated openings keeps a whole neutralisation
// linear.
std::size_t keptUpTo(std::string_view text, std::size_t at, NeutralizePolicy policy,
                     TextWalk& walk) noexcept {
  const std::size_t n = text.size();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  while (at < n) {
    at = PrintableAsciiEnd(text, at);
    if (at >= n) break;
    const char c = text[at];
    if (at + 3 <= n && plainThreeBytes(p + at)) {
      at += 3;
      while (at + 3 <= n && plainThreeBytes(p + at)) at += 3;
    } else if (c == '\t' || c == '\n' ||
               (c == '\r' && policy.keepCrBeforeLf && at + 1 < n && text[at + 1] == '\n')) {
      ++at;
    } else if (c == kEsc) {
      if (!policy.keepStyles) return at;
      walk.Seek(at);
      Piece piece;
      walk.Next(piece);
      if (!isStyle(piece.kind)) return at;
      at += piece.text.size();
    } else {
      const Decoded d = DecodeUtf8(p + at, n - at);
      if (CharacterKind(d.cp, p[at]) != PieceKind::Cluster) return at;
      at += d.size;
    }
  }
  return n;
}

// A sequence the policy does not keep: ESC becomes U+FFFD, and so does every
// control inside (an ESC too) (an OSC may hold any but a line feed); the rest stays.
void breakSequence(std::string_view seq, std::string& out) {
  out += kReplacement;
  for (std::size_t at = 1; at < seq.size();) {
    const char c = seq[at];
    if (IsPrintableAscii(c) || c == '\t') {
      out += c;
      ++at;
      continue;
    }
    const Decoded d = DecodeUtf8(seq, at);
    if (CharacterKind(d.cp, static_cast<unsigned char>(c)) == PieceKind::Cluster) {
      out.append(seq.substr(at, d.size));
    } else {
      out += kReplacement;
    }
    at += d.size;
  }
}

}  // namespace

bool NeedsNeutralizing(std::string_view text, NeutralizePolicy policy) noexcept {
  TextWalk walk(text, ClusterMode::CodePoints);
  return keptUpTo(text, 0, policy, walk) < text.size();
}

std::string Neutralize(std::string_view text, NeutralizePolicy policy) {
  TextWalk walk(text, ClusterMode::CodePoints);
  std::size_t at = keptUpTo(text, 0, policy, walk);
  if (at == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  out.append(text.substr(0, at));
  while (at < text.size()) {
    // What stopped keptUpTo: an escape piece not kept, or one character.
    walk.Seek(at);
    Piece p;
    walk.Next(p);
    if (p.text[0] == kEsc && p.kind != PieceKind::C0) {
      breakSequence(p.text, out);
    } else {
      out += kReplacement;
    }
    at = walk.Position();
    const std::size_t kept = keptUpTo(text, at, policy, walk);
    out.append(text.substr(at, kept - at));
    at = kept;
  }
  return out;
}

}  // namespace valquin::width
