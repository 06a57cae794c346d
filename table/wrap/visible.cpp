#include <cstddef>
#include <string_view>

#include "table/wrap/visible_internal.hpp"
#include "width/escape.hpp"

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

}  // namespace valquin::table
