#pragma once
// Random texts for the property tests of what walks and cleans text: pieces
// that open, close and break escape sequences, clusters and UTF-8, drawn one
// after another.

#include <cstddef>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace valquin::testing {

// The pieces every such test draws from, then `extra`: printable ASCII, the
// bytes that start or end a sequence, C0 and C1 controls (the latter both as a
// lone byte and as UTF-8), a bidi override, a wide character, a stray and a
// truncated UTF-8 lead, tab and line feed.
inline std::vector<std::string> EscapeTextPieces(std::initializer_list<std::string> extra) {
  std::vector<std::string> pieces = {"a",
                                     " ",
                                     "\x1b",
                                     "[",
                                     "]",
                                     "8",
                                     ";",
                                     "m",
                                     "P",
                                     "\\",
                                     "\a",
                                     "\n",
                                     "\t",
                                     "\x7f",
                                     "\x9b",
                                     "\xc2\x9b",
                                     "\xe2\x80\xae",
                                     "\xe7\xbe\x8e",
                                     "\xff",
                                     "\xe7"};
  pieces.insert(pieces.end(), extra);
  return pieces;
}

// Up to `most` pieces, each drawn from `pieces` by `rng`.
inline std::string RandomText(std::mt19937& rng, const std::vector<std::string>& pieces,
                              std::size_t most) {
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1), length(0, most);
  std::string text;
  for (std::size_t k = length(rng); k > 0; --k) text += pieces[pick(rng)];
  return text;
}

}  // namespace valquin::testing
