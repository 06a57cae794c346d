// Temporary stand-in until wrap.cpp exists.
#include "table/wrap/wrap.hpp"
namespace valquin::table {
// Gives no words, whatever the text.
std::vector<std::string> SplitWords(std::string_view) { return {}; }
// The text comes back unchanged as its one line, with the limit as given, however wide it is.
WrapResult WrapString(std::string_view text, int limit) { return {{std::string(text)}, limit}; }
WrapResult WrapStringWithSpaces(std::string_view text, int limit) { return {{std::string(text)}, limit}; }
// All words go on one line; space width, limit and penalty are not read.
std::vector<std::vector<std::string>> WrapWords(const std::vector<std::string>& words, int, int, std::int64_t) { return {words}; }
// Keeps the whole text with width 0, for any width asked.
DisplayCut stringToDisplayWidth(std::string_view text, int) { return {std::string(text), 0}; }
}  // namespace valquin::table
