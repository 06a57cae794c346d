#pragma once
// Header-style text formatting and the break point of hard wrapping.
//
//   Title("user_id") == "USER ID";  SplitCamelCase("XMLParser") == {"XML", "Parser"}
//   header form of "Version2": Title(join(SplitCamelCase("Version2"), " ")) == "VERSION 2"

#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

// "_" to space, lone dots kept only between digits or spaces, trimmed, upper-cased.
std::string Title(std::string_view text);

// Words by character class (lower, upper, digit, other); "XMLParser" -> "XML", "Parser".
std::vector<std::string> SplitCamelCase(std::string_view text);

// How many leading characters of text fit in width cells (at least 1 for a non-empty text).
int BreakPoint(std::string_view text, int width);

// The header form of a cell text: SplitCamelCase, joined by single spaces, then Title.
std::string HeaderFormat(std::string_view text);

}  // namespace valquin::table
