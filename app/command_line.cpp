/*
 * Parses the one -author switch and builds the texts a stopped run writes to standard error.
 * ParseCommandLine walks the arguments left to right and returns either a CommandLine or a Stop
 * carrying text and exit status. Every error Stop ends with Usage(program), and a help request is
 * a Stop with status 0. Quote shows a rejected value unambiguously: ICU decodes the UTF-8, and
 * general-category masks decide which code points are copied as they are and which are escaped.
 */
#include "app/command_line.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <variant>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace valquin::app {
namespace {

// Accepts exactly these twelve spellings. Anything else, including "" and "yes", comes back as a
// bare error, because the caller words the message itself.
std::expected<bool, std::monostate> parseBool(std::string_view value) {
  static constexpr std::array<std::string_view, 6> kYes{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kNo{"0", "f", "F", "FALSE", "false", "False"};
  for (std::string_view v : kYes) {
    if (value == v) return true;
  }
  for (std::string_view v : kNo) {
    if (value == v) return false;
  }
  return std::unexpected(std::monostate{});
}

// Letters, marks, numbers, punctuation and symbols print; among separators only ASCII space does.
// So U+3000, U+2028, C1 controls such as U+0085 and format characters such as U+200B all fall
// through to an escape.
bool printable(UChar32 c) {
  constexpr std::uint32_t kShown =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return c == ' ' || (U_GET_GC_MASK(c) & kShown) != 0;
}

// The value is zero-padded to digits places: hex(0x85, 4) gives "0085". Sixteen bytes hold up to
// eight digits plus the terminator.
std::string hex(std::uint32_t value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, value);
  return buf;
}

}  // namespace

std::string Usage(std::string_view program) {
  return "Usage of " + std::string(program) + ":\n  -author\n    \t\n";
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t start = at;
    UChar32 c = 0;
    // U8_NEXT moves at past one code point, or sets c negative on an ill-formed sequence.
    U8_NEXT(bytes, at, length, c);
    if (c < 0) {  // not UTF-8: each byte shown on its own
      out += "\\x" + hex(bytes[start], 2);
      // Stepping back to start + 1 resynchronizes after a bad lead byte. "\xff\xe4\xb8" comes out
      // as \xff, \xe4, \xb8, even though \xe4\xb8 begins a truncated three-byte sequence.
      at = start + 1;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        // Inside the switch, continue goes on to the next code point and skips the printable check
        // below.
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\a':
        out += "\\a";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\v':
        out += "\\v";
        continue;
      default:
        break;
    }
    if (printable(c)) {
      // Copies the original bytes of the code point rather than re-encoding it.
      out.append(
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    } else if (c < 0x80) {
      out += "\\x" + hex(static_cast<std::uint32_t>(c), 2);
    } else if (c < 0x10000) {
      out += "\\u" + hex(static_cast<std::uint32_t>(c), 4);
    } else {
      out += "\\U" + hex(static_cast<std::uint32_t>(c), 8);
    }
  }
  return out + "\"";
}

std::expected<CommandLine, Stop> ParseCommandLine(std::span<const std::string> args) {
  // An empty args still parses: the program name is empty, no switch is read, and author stays
  // false.
  const std::string program = args.empty() ? std::string() : args.front();
  const auto fail = [&](const std::string& message) {
    return std::unexpected(Stop{message + "\n" + Usage(program), 2});
  };
  CommandLine line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" or a word not starting with '-' ends the scan without error. Nothing after it,
    // not even a switch, is read.
    if (arg.size() < 2 || arg[0] != '-') break;  // the first argument that is no switch
    std::size_t dashes = 1;
    // A third dash leaves name starting with '-', which is rejected below; "---author" is bad flag
    // syntax.
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--": the switches end here
      dashes = 2;
    }
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return fail("bad flag syntax: " + std::string(arg));
    std::optional<std::string_view> value;
    // Only the first '=' splits, so "-author==1" gets the value "=1", which parseBool rejects.
    if (const std::size_t eq = name.find('='); eq != name.npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Help is tested before the name check and ignores any value, so "-h=nonsense" prints usage
    // with status 0. Returning here also means a later "-x" is never reported.
    if (name == "h" || name == "help") return std::unexpected(Stop{Usage(program), 0});
    if (name != "author") return fail("flag provided but not defined: -" + std::string(name));
    // A bare -author means true; the next argument is never taken as its value.
    if (!value) {
      line.author = true;
      continue;
    }
    const auto parsed = parseBool(*value);
    if (!parsed)
      return fail("invalid boolean value " + Quote(*value) + " for -author: parse error");
    // Each switch overwrites the one before, so the last -author wins.
    line.author = *parsed;
  }
  return line;
}

}  // namespace valquin::app
