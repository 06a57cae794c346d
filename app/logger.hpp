#pragma once
// The standard logger's line format: the local date and time, then the text.
//
//   LogLine("boom\r\n", t) == "2025/11/04 09:30:02 boom\r\n"
//   LogLine("boom", t)     == "2025/11/04 09:30:02 boom\n"

#include <ctime>
#include <string>
#include <string_view>

namespace valquin::app {

// "YYYY/MM/DD HH:MM:SS " in local time.
std::string DatePrefix(std::time_t when);

// The prefix, the text, and a line feed unless the text already ends in one.
std::string LogLine(std::string_view text, std::time_t when);

}  // namespace valquin::app
