#pragma once
// The walk's classification of one decoded character, shared with the
// neutraliser, which scans without building pieces.

#include "width/text_walk.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::width {

// The kind of a character that is neither printable ASCII nor ESC, decoded
// from text at a byte b: C0, Del, C1, Bidi, InvalidByte or, for a visible
// character, Cluster.
constexpr PieceKind CharacterKind(char32_t cp, unsigned char b) noexcept {
  if (cp == kInvalidByte) return b >= 0x80 && b <= 0x9F ? PieceKind::C1 : PieceKind::InvalidByte;
  if (cp < 0x20) return PieceKind::C0;
  if (cp == 0x7F) return PieceKind::Del;
  if (cp >= 0x80 && cp <= 0x9F) return PieceKind::C1;
  return IsBidiControl(cp) ? PieceKind::Bidi : PieceKind::Cluster;
}

}  // namespace valquin::width
