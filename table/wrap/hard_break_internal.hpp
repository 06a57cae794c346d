#pragma once
// The hard break of one line (wrap mode 3): pieces of at most a width, each
// but the last ending in the break mark "↩", in one pass over the line.
//
//   std::vector<std::string> out;
//   hardBreakLine("abcdef", 4, out) == 1;  // out == {"abc↩", "def"}
//
// Each piece but the last is at most width cells wide with its mark unless
// its first character (in the width library's cluster modes, its first
// grapheme cluster) alone is wider. A line that fits is one piece; a line
// that takes no room gives none. The breaks of a line with escape sequences
// are those of the line without them, each cut placed as VisibleText::cut
// places it; in the cluster modes the sequences are pieces of their own that
// take no room, and go with the piece they follow. Every byte is measured a
// bounded number of times, so the cost is linear in the line's length in
// every mode.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

// The mark that ends every piece of a hard break but the last.
inline constexpr std::string_view kBreakMark = "↩";

// The measure of a hard break: width::Width under the rules in force, or a
// caller's stand-in that gives the same widths (a test counting the bytes
// measured).
using BreakMeasure = int (*)(std::string_view text);

// Appends the pieces of line broken at width cells to out and gives how many
// of them end in the mark.
std::size_t hardBreakLine(std::string_view line, int width, std::vector<std::string>& out,
                          BreakMeasure measure = nullptr);

}  // namespace valquin::table
