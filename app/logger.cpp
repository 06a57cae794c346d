/*
 * Formats log lines: DatePrefix renders a time in local time, and LogLine puts that prefix before
 * the text.
 */
#include "app/logger.hpp"

#include <cstdio>

namespace valquin::app {

std::string DatePrefix(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[80];  // room for any year the int fields can hold
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

std::string LogLine(std::string_view text, std::time_t when) {
  std::string line = DatePrefix(when);
  line += text;
  // Text already ending in a line feed, \r\n included, keeps it unchanged.
  if (!line.ends_with('\n')) line += '\n';
  return line;
}

}  // namespace valquin::app
