// The command-line parser on arbitrary argument lists, against a model of
// the switch rules written from their description, and Quote against its
// inverse.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"

namespace valquin::fuzz {
namespace {

// The result the model predicts for an argument list: the final author value, a status only when
// parsing must stop (0 for help, 2 for an error), and the line printed before the usage listing,
// empty when usage stands alone.
struct Outcome {
  bool author = false;
  std::optional<int> status;  // set when the process must stop
  std::string message;        // the line before the usage listing, if any
};

// Only these twelve spellings parse; anything else, including an empty value or "yes", gives
// nullopt, which the model turns into a stop with status 2.
std::optional<bool> parseBool(std::string_view value) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (value == yes) return true;
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (value == no) return false;
  }
  return std::nullopt;
}

// Reads the switches from args[1] on and stops at the first argument that is not one, so later
// arguments are never looked at: {"p", "-author=false", "x", "-bogus"} gives author false and no
// status, because "x" ends the switches.
Outcome model(const std::vector<std::string>& args) {
  Outcome out;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", an empty argument or any argument not starting with '-' ends the switches
    // without an error.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") break;
    // One or two leading dashes mean the same, so "-author" and "--author" both leave "author".
    const std::string_view nameValue = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
    // Three dashes ("---x") or a name that starts with '=' ("-=1") is a syntax error, not an
    // unknown switch.
    if (nameValue.empty() || nameValue[0] == '-' || nameValue[0] == '=') {
      return {false, 2, "bad flag syntax: " + arg};
    }
    // The split is at the first '=', so "-author=a=b" has the value "a=b"; without '=' the name is
    // the whole text.
    const std::size_t equals = nameValue.find('=');
    const std::string_view name = nameValue.substr(0, equals);
    // Help stops with status 0 and an empty message, so the expected text is the usage listing
    // alone.
    if (name == "h" || name == "help") return {false, 0, ""};
    if (name != "author") return {false, 2, "flag provided but not defined: -" + std::string(name)};
    // A bare -author sets true; a switch given again overrides the earlier one, so the last one
    // wins.
    if (equals == std::string_view::npos) {
      out.author = true;
      continue;
    }
    const std::string_view value = nameValue.substr(equals + 1);
    const auto parsed = parseBool(value);
    if (!parsed)
      return {false, 2, "invalid boolean value " + app::Quote(value) + " for -author: parse error"};
    out.author = *parsed;
  }
  return out;
}

// -1 marks a character that is not a hex digit, which unquote rejects.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes a code point as one to four UTF-8 bytes; unquote calls it only after rejecting values
// above 0x10FFFF and surrogates. Example: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Reads a double-quoted text with the usual escapes back into its bytes;
// nullopt when it is not one.
std::optional<std::string> unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < quoted.size();) {
    const char c = quoted[i++];
    // An unescaped quote inside means the text is not one quoted string.
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash at the very end has nothing to escape.
    if (i == quoted.size()) return std::nullopt;
    const char kind = quoted[i++];
    std::size_t digits = 0;
    switch (kind) {
      case 'a':
        out.push_back('\a');
        continue;
      case 'b':
        out.push_back('\b');
        continue;
      case 'f':
        out.push_back('\f');
        continue;
      case 'n':
        out.push_back('\n');
        continue;
      case 'r':
        out.push_back('\r');
        continue;
      case 't':
        out.push_back('\t');
        continue;
      case 'v':
        out.push_back('\v');
        continue;
      case '\\':
        out.push_back('\\');
        continue;
      case '"':
        out.push_back('"');
        continue;
      case 'x':
        digits = 2;
        break;
      case 'u':
        digits = 4;
        break;
      case 'U':
        digits = 8;
        break;
      default:
        return std::nullopt;
    }
    if (quoted.size() - i < digits) return std::nullopt;
    char32_t value = 0;
    for (std::size_t d = 0; d < digits; ++d) {
      const int h = hexValue(quoted[i++]);
      if (h < 0) return std::nullopt;
      value = value << 4 | static_cast<char32_t>(h);
    }
    if (kind == 'x') {
      out.push_back(static_cast<char>(value));
    } else {
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
      appendUtf8(out, value);
    }
  }
  return out;
}

// Quote gives printable, valid UTF-8 that reads back as the text.
std::string checkQuote(std::string_view text) {
  // Returns an empty string when Quote passes, otherwise a text naming the call and what went
  // wrong.
  const std::string quoted = app::Quote(text);
  const std::string call = "Quote(\"" + Printable(text) + "\") = " + Printable(quoted);
  if (!IsValidUtf8(quoted)) return call + " is not valid UTF-8";
  for (const char c : quoted) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return call + " holds a control character";
  }
  // C1 controls cannot be found byte by byte, since 0x80 to 0x9F are also UTF-8 continuation
  // bytes, so they are looked for among decoded code points.
  for (const CodePoint& cp : CodePoints(quoted)) {
    if (cp.value >= 0x80 && cp.value <= 0x9F) return call + " holds a control character";
  }
  const auto back = unquote(quoted);
  if (!back) return call + " does not read as a quoted text";
  if (*back != text) return call + " reads back as \"" + Printable(*back) + "\"";
  return "";
}

}  // namespace

// Each zero byte starts a new argument and args starts with one empty string, so empty input gives
// one empty program name and "p\0-h" gives {"p", "-h"}; returns an empty string when every check
// passes.
std::string CheckCommandLine(Input data) {
  std::vector<std::string> args(1);
  for (const std::uint8_t byte : data) {
    if (byte == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(byte));
    }
  }

  std::string shown;
  for (const auto& arg : args) shown += (shown.empty() ? "\"" : " \"") + Printable(arg) + "\"";
  const std::string call = "ParseCommandLine(" + shown + ")";

  const auto got = app::ParseCommandLine(args);
  const Outcome want = model(args);
  // The usage listing must have this exact form for any program name, including an empty one or
  // one with control bytes.
  const std::string usage = app::Usage(args[0]);
  if (usage != "Usage of " + args[0] + ":\n  -author\n    \t\n")
    return "Usage(\"" + Printable(args[0]) + "\") is wrong";

  // With no status expected, the parser must succeed and agree on author.
  if (!want.status) {
    if (!got) return call + " stopped with \"" + Printable(got.error().text) + "\"";
    if (got->author != want.author)
      return call + " set author to " + (got->author ? "true" : "false");
  } else {
    if (got) return call + " did not stop";
    if (got.error().status != *want.status)
      return call + " stopped with status " + std::to_string(got.error().status);
    // The printed text is the message line and a newline before the usage listing, or the listing
    // alone when the model's message is empty.
    const std::string text = want.message.empty() ? usage : want.message + "\n" + usage;
    if (got.error().text != text) return call + " printed \"" + Printable(got.error().text) + "\"";
  }

  // Every argument, the program name included, also goes through the Quote round trip.
  for (const auto& arg : args) {
    if (std::string failure = checkQuote(arg); !failure.empty()) return failure;
  }
  return "";
}

}  // namespace valquin::fuzz
