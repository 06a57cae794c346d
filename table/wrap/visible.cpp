#include <unicode/uchar.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "table/wrap/visible_internal.hpp"
#include "width/escape.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::table {

VisibleText::VisibleText(std::string_view text) : text_(text) {
  const width::EscapePattern pattern = width::Filter();
  visible_.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t esc = text.find('\x1b', i);
    visible_.append(text.substr(i, esc - i));
    if (esc == std::string_view::npos) break;
    if (const std::size_t size = pattern.MatchAt(text, esc); size > 0) {
      sequences_.push_back({visible_.size(), esc, size});
      i = esc + size;
    } else {
      // An ESC that starts no sequence is measured where it stands.
      visible_.push_back('\x1b');
      i = esc + 1;
    }
  }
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
  const width::EscapePattern pattern = width::Filter();
  std::string out;
  out.reserve(text.size());
  std::string run;    // sequences since the last visible character
  std::string moved;  // sequences that stood alone, waiting for the next word
  bool inWord = false;
  std::size_t wordEnd = std::string::npos;  // where the last word ends in out
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t size = pattern.MatchAt(text, i); size > 0) {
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
  const width::EscapePattern pattern = width::Filter();
  for (std::size_t i = text.find_first_of(" \x1b"); i != std::string_view::npos;
       i = text.find_first_of(" \x1b", i)) {
    if (text[i] == ' ') return i;
    const std::size_t size = pattern.MatchAt(text, i);
    i += size > 0 ? size : 1;
  }
  return std::string_view::npos;
}

}  // namespace valquin::table
