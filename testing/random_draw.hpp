#pragma once
// Random choices for the table property tests: one seeded source, a pool of
// cell texts that merge with each other often, and the description of a
// drawn table that a failure prints.

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "table/types/state.hpp"

namespace valquin::testing {

// Texts that merge with each other often, plus the special ones: empty,
// blank, "-", a lead "Total", two lines in one cell, wide characters. No
// word is wider than six cells.
inline const std::vector<std::string> kMergingTexts = {
    "", "a", "a", "a", "bb", "bb", "-", " ", "Total", "币种", "x\ny", "longer text"};

class Draw {
 public:
  explicit Draw(unsigned seed) : rng_(seed) {}
  int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(rng_); }
  bool coin() { return upTo(1) == 1; }
  table::State state() { return coin() ? table::State::On : table::State::Off; }
  template <class T>
  const T& pick(const std::vector<T>& pool) {
    return pool[static_cast<std::size_t>(upTo(static_cast<int>(pool.size()) - 1))];
  }
  std::vector<std::string> texts(int n, const std::vector<std::string>& pool = kMergingTexts) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(pick(pool));
    return out;
  }

 private:
  std::mt19937 rng_;
};

// text with ESC and BEL shown as \e and \a, so that a failure message shows
// the sequences instead of acting them out.
inline std::string visibleEscapes(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\x1b') {
      out += "\\e";
    } else if (c == '\a') {
      out += "\\a";
    } else {
      out += c;
    }
  }
  return out;
}

// Adds a line "what: [text] [text] ..." to a table's description.
inline void noteTexts(std::string& description, std::string_view what,
                      const std::vector<std::string>& texts) {
  description += "\n";
  description += what;
  description += ":";
  for (const auto& t : texts) description += " [" + visibleEscapes(t) + "]";
}

// Adds the texts of a random table's sections to its description: the
// header and footer when it has them (hasHeader, header, hasFooter, footer)
// and every row (rows).
template <class Recipe>
void noteSections(std::string& description, const Recipe& r) {
  if (r.hasHeader) noteTexts(description, "header", r.header);
  for (const auto& row : r.rows) noteTexts(description, "row", row);
  if (r.hasFooter) noteTexts(description, "footer", r.footer);
}

}  // namespace valquin::testing
