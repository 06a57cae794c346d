#pragma once
// Word wrapping by minimum raggedness: lines as evenly filled as the words
// allow, not greedy. Widths are display cells.
//
// Words are runs of non-white-space. A word wider than the limit is cut at
// its Unicode line-break opportunities (between ideographs, after a hyphen,
// never before closing punctuation such as "，"; in the width library's
// cluster modes only where a grapheme cluster ends), and its pieces join the
// same choice, with no space between two pieces of one word. Only a piece
// that cannot be cut and is still too wide raises the limit.
//
//   WrapString("aaa bb cc ddddd", 6).lines == {"aaa", "bb cc", "ddddd"}
//   WrapString("汇率仅供参考", 4).lines == {"汇率", "仅供", "参考"}
//   WrapString("well-known", 5).lines == {"well-", "known"}
//   WrapString("abcdefgh", 3) == {{"abcdefgh"}, 8}
//   WrapStringWithSpaces("  ab cd  ", 3).lines == {"  ab", "  cd  "}

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

// The lines of a wrap and the limit it kept to.
struct WrapResult {
  // The lines, in order.
  std::vector<std::string> lines;
  int limit = 0;  // the limit actually used (raised to the widest piece that cannot be cut)
};

// Maximal runs of non-white-space characters, in order; an escape sequence
// belongs to its word whole, spaces and all.
std::vector<std::string> SplitWords(std::string_view text);

// The next word of SplitWords from place at on, without copying it; at moves
// past it. Empty when no word is left.
//
//   std::size_t at = 0;
//   for (auto w = NextWord(text, at); !w.empty(); w = NextWord(text, at)) ...
std::string_view NextWord(std::string_view text, std::size_t& at);

// Wraps, dropping leading and trailing white space and collapsing inner runs.
WrapResult WrapString(std::string_view text, int limit);

// Wraps, keeping the leading white space on every line and the trailing
// white space after the last one.
WrapResult WrapStringWithSpaces(std::string_view text, int limit);

// The lines as lists of words, never cut; among equal costs the earliest
// break wins.
std::vector<std::vector<std::string>> WrapWords(const std::vector<std::string>& words,
                                                int spaceWidth, int limit, std::int64_t penalty);

// The longest leading part of text, cut between grapheme clusters, at most
// width cells wide, and its width.
struct DisplayCut {
  // The part kept.
  std::string text;
  // Its width in display cells.
  int width = 0;
};
// The cut of text to width cells.
DisplayCut stringToDisplayWidth(std::string_view text, int width);

}  // namespace valquin::table
