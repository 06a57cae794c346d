#pragma once
// What the cell preparation asks of the wrap without wrapping.

#include <string_view>
#include <vector>

namespace valquin::table {

// Whether word wrap to limit gives text back as its one line, spacing
// included (WrapString when trimming, else WrapStringWithSpaces), for a text
// whose words fit the limit; false for one whose words do not (the wrap may
// still keep it, cutting nothing it cannot cut) and for a text with an
// escape sequence, which the caller wraps in full.
//
//   wrapKeepsLine("ab cd", 5, true) == true;  wrapKeepsLine("ab  cd", 9, true) == false
// knownWidth, when 0 or more, is Width(text) for a text without a control
// byte, which spares measuring it again.
bool wrapKeepsLine(std::string_view text, int limit, bool trimming, int knownWidth = -1);

// The word wrap of a printable ASCII text to limit (WrapString when
// trimming, else WrapStringWithSpaces) as parts of the text, appended to
// lines, when its lines are parts of it and each fits the limit: every word
// fits, one space between words and, unless trimming, none before the
// first. False, with lines as they were, for any other text.
//
//   wrapAsciiInPlace("aaa bb cc ddddd", 6, true, lines) appends {"aaa", "bb cc", "ddddd"}
bool wrapAsciiInPlace(std::string_view text, int limit, bool trimming,
                      std::vector<std::string_view>& lines);

}  // namespace valquin::table
