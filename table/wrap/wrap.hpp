#pragma once
// Word wrapping by minimum raggedness: lines as evenly filled as the words
// allow, not greedy. Widths are display cells.
//
//   WrapString("aaa bb cc ddddd", 6).lines == {"aaa", "bb cc", "ddddd"}
//   WrapStringWithSpaces("  ab cd  ", 3).lines == {"  ab", "  cd  "}

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

struct WrapResult {
  std::vector<std::string> lines;
  int limit = 0;  // the limit actually used (raised to the widest word)
};

// Maximal runs of non-white-space characters, in order.
std::vector<std::string> SplitWords(std::string_view text);

// Wraps, dropping leading and trailing white space and collapsing inner runs.
WrapResult WrapString(std::string_view text, int limit);

// Wraps, keeping the leading white space on every line and the trailing
// white space after the last one.
WrapResult WrapStringWithSpaces(std::string_view text, int limit);

// The lines as lists of words; among equal costs the earliest break wins.
std::vector<std::vector<std::string>> WrapWords(const std::vector<std::string>& words,
                                                int spaceWidth, int limit, std::int64_t penalty);

// The longest leading part of text, cut between grapheme clusters, at most
// width cells wide, and its width.
struct DisplayCut {
  std::string text;
  int width = 0;
};
DisplayCut stringToDisplayWidth(std::string_view text, int width);

}  // namespace valquin::table
