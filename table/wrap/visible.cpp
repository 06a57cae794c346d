#include <unicode/uchar.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "table/wrap/visible_internal.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::table {

VisibleText::VisibleText(std::string_view text) : text_(text) {
  visible_.reserve(text.size());
  width::TextWalk walk(text, width::ClusterMode::CodePoints);
  for (width::Piece piece; walk.Next(piece);) {
    const std::size_t at = walk.Position() - piece.text.size();
    if (skippedByWidth(piece.kind)) {
      sequences_.push_back({visible_.size(), at, piece.text.size()});
    } else if (piece.kind == width::PieceKind::EscapeChar ||
               piece.kind == width::PieceKind::StringSequence) {
      // Width measures what follows an ESC that starts no sequence it skips
      // as text of its own.
      visible_.push_back('\x1b');
      walk.Seek(at + 1);
    } else {
      visible_.append(piece.text);
    }
  }
}

GraphemeWalk::GraphemeWalk(std::string_view text) noexcept
    : text_(text), walk_(text, width::ClusterMode::Graphemes) {}

bool GraphemeWalk::Next(Step& step) noexcept {
  if (runAt_ < run_.text.size()) {
    step = {run_.text.substr(runAt_++, 1), false};
    return true;
  }
  width::Piece piece;
  if (!walk_.Next(piece)) return false;
  const std::size_t at = walk_.Position() - piece.text.size();
  switch (piece.kind) {
    case width::PieceKind::Ascii:
      run_ = piece;
      runAt_ = 1;
      step = {piece.text.substr(0, 1), false};
      return true;
    case width::PieceKind::EscapeChar:
    case width::PieceKind::StringSequence:
      // ESC is a cluster of its own where no sequence Width skips starts,
      // and what follows it is walked afresh.
      walk_.Seek(at + 1);
      step = {text_.substr(at, 1), false};
      return true;
    case width::PieceKind::C0:
      // A carriage return and a line feed make one cluster.
      if (piece.text == "\r" && at + 1 < text_.size() && text_[at + 1] == '\n') {
        walk_.Seek(at + 2);
        step = {text_.substr(at, 2), false};
        return true;
      }
      break;
    default:
      break;
  }
  step = {piece.text, skippedByWidth(piece.kind)};
  return true;
}

std::size_t VisibleText::cut(std::size_t p) {
  for (; passed_ < sequences_.size() && sequences_[passed_].at < p; ++passed_) {
    const Sequence& s = sequences_[passed_];
    state_.Feed(text_.substr(s.start, s.size));
    skipped_ += s.size;
  }
  // Nothing of the text follows a cut at its end: its sequences stay before.
  if (p >= visible_.size()) return text_.size();
  const auto cost = [](const width::EscapeState& s) { return s.Open().size() + s.Close().size(); };
  width::EscapeState state = state_;
  std::size_t least = cost(state);
  std::size_t kept = 0;  // bytes of the sequences at p that go before the cut
  std::size_t bytes = 0;
  for (std::size_t k = passed_; k < sequences_.size() && sequences_[k].at == p; ++k) {
    state.Feed(text_.substr(sequences_[k].start, sequences_[k].size));
    bytes += sequences_[k].size;
    if (const std::size_t c = cost(state); c <= least) {
      least = c;
      kept = bytes;
    }
  }
  return p + skipped_ + kept;
}

std::string escapesOnWords(std::string_view text) {
  SkippedSequences sequences(text);
  std::string out;
  out.reserve(text.size());
  std::string run;    // sequences since the last visible character
  std::string moved;  // sequences that stood alone, waiting for the next word
  bool inWord = false;
  std::size_t wordEnd = std::string::npos;  // where the last word ends in out
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t size = text[i] == '\x1b' ? sequences.At(i) : 0; size > 0) {
      // Next to a word's character, a sequence is part of the word.
      (inWord ? out : run).append(text.substr(i, size));
      if (inWord) wordEnd = out.size();
      i += size;
      continue;
    }
    const width::Decoded d = width::DecodeUtf8(text, i);
    const bool white =
        d.cp != width::kInvalidByte && u_isUWhiteSpace(static_cast<UChar32>(d.cp)) != 0;
    if (white) {
      moved += run;
      run.clear();
    } else if (!inWord) {
      out += moved;
      out += run;
      moved.clear();
      run.clear();
    }
    out.append(text.substr(i, d.size));
    inWord = !white;
    if (inWord) wordEnd = out.size();
    i += d.size;
  }
  moved += run;
  if (moved.empty()) return out;
  if (wordEnd == std::string::npos) return std::string(text);
  out.insert(wordEnd, moved);
  return out;
}

std::size_t spaceOutsideEscapes(std::string_view text) {
  SkippedSequences sequences(text);
  return spaceOutsideEscapes(text, sequences);
}

std::size_t spaceOutsideEscapes(std::string_view rest, SkippedSequences& escapes) {
  const std::string_view text = escapes.text();
  const auto from = static_cast<std::size_t>(rest.data() - text.data());
  for (std::size_t i = text.find_first_of(" \x1b", from); i != std::string_view::npos;
       i = text.find_first_of(" \x1b", i)) {
    if (text[i] == ' ') return i - from;
    const std::size_t size = escapes.At(i);
    i += size > 0 ? size : 1;
  }
  return std::string_view::npos;
}

}  // namespace valquin::table
