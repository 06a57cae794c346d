// Temporary stand-in until format.cpp exists.
#include "table/format.hpp"
namespace valquin::table {
// Returns the text as given, with no replacing, trimming or upper-casing.
std::string Title(std::string_view text) { return std::string(text); }
// The whole text is one word, so an empty text gives one empty word.
std::vector<std::string> SplitCamelCase(std::string_view text) { return {std::string(text)}; }
// Counts bytes and ignores the width, so the whole text always fits.
int BreakPoint(std::string_view text, int) { return static_cast<int>(text.size()); }
std::string HeaderFormat(std::string_view text) { return std::string(text); }
}  // namespace valquin::table
