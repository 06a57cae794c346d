// A child process of the terminal probe's tests (width/terminal_probe_test.cpp):
// asks its terminal for the widths of a fixed set of texts and prints one
// line per text, "<name>=<width>" or "<name>=none", then
// "flags=<eastAsian><narrowBoxDrawing>" or "flags=none".
//
//   --before TEXT   print TEXT (no line feed) before the first probe
//   --wait-input    start probing only once a line of input is waiting
//   --batch         ask about every text at once first (as a table does), and
//                   so the --cost clusters
//   --read-line     afterwards read one line from standard input and print
//                   "read=<line>"
//   --settings      print "settings=kept" when the terminal's settings after
//                   the probes are those before them ("settings=changed"
//                   otherwise, "settings=no-tty" without a terminal)
//   --cost N        then probe N more distinct clusters (80 at most) and print
//                   "cost=<answered>/<N> <microseconds each>us"
//   --out FILE      print the lines into FILE rather than standard output
//   --print NAME    only print the text called NAME, nothing after it
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "width/terminal_probe_internal.hpp"
#include "width/utf8_internal.hpp"

namespace {

namespace width = valquin::width;

struct Named {
  const char* name;
  std::string_view text;
};

// Texts that must never reach the terminal come first: they are refused
// without turning the probe off for the others.
constexpr Named kTexts[] = {
    {"escape", "\x1b[31m"},
    {"zwj-at-end", "\U0001F44D\u200D"},
    {"flag-cn", "\U0001F1E8\U0001F1F3"},
    {"regional-lone", "\U0001F1E8"},
    {"thumbs-medium", "\U0001F44D\U0001F3FD"},
    {"heart-vs16", "\u2764\uFE0F"},
    {"warning-vs16", "\u26A0\uFE0F"},
    {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"keycap-1", "1\uFE0F\u20E3"},
    {"rainbow-flag", "\U0001F3F3\uFE0F\u200D\U0001F308"},
    {"technologist-dark", "\U0001F469\U0001F3FF\u200D\U0001F4BB"},
    {"england", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
    {"hangul-jamo", "\u1112\u1161\u11AB"},
    {"e-acute", "e\u0301"},
    {"middle-dot", "\u00B7"},
    {"box", "\u2500"},
};

std::optional<termios> ttySettings() {
  const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios t{};
  const bool ok = tcgetattr(fd, &t) == 0;
  close(fd);
  if (!ok) return std::nullopt;
  return t;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string answer(std::optional<int> w) { return w ? std::to_string(*w) : "none"; }

std::string flagsLine() {
  const std::optional<width::Flags> flags = width::terminalFlags();
  if (!flags) return "flags=none\n";
  return "flags=" + std::to_string(flags->eastAsian) + std::to_string(flags->narrowBoxDrawing) +
         "\n";
}

std::string costLine(int count, bool batch) {
  int answered = 0;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> emoticons;
  emoticons.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    emoticons.push_back(width::EncodeUtf8(0x1F600 + static_cast<char32_t>(i)));
  if (batch) {
    const std::vector<std::string_view> texts(emoticons.begin(), emoticons.end());
    width::askTerminal(texts);
  }
  for (const std::string& emoticon : emoticons)
    answered += width::terminalClusterWidth(emoticon) ? 1 : 0;
  const auto spent = std::chrono::steady_clock::now() - start;
  const long long each =
      std::chrono::duration_cast<std::chrono::microseconds>(spent).count() / count;
  return "cost=" + std::to_string(answered) + "/" + std::to_string(count) + " " +
         std::to_string(each) + "us\n";
}

std::string settingsLine(const std::optional<termios>& before) {
  const std::optional<termios> after = ttySettings();
  if (!before || !after) return "settings=no-tty\n";
  return sameSettings(*before, *after) ? "settings=kept\n" : "settings=changed\n";
}

struct Options {
  const char* before = nullptr;
  const char* outFile = nullptr;
  const char* print = nullptr;
  bool waitInput = false;
  bool batch = false;
  bool readLine = false;
  bool settings = false;
  int cost = 0;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--before" && valued) {
      options.before = argv[++i];
    } else if (arg == "--out" && valued) {
      options.outFile = argv[++i];
    } else if (arg == "--print" && valued) {
      options.print = argv[++i];
    } else if (arg == "--cost" && valued) {
      // As many as there are emoticons, U+1F600 to U+1F64F.
      options.cost = std::clamp(std::atoi(argv[++i]), 0, 80);
    } else if (arg == "--wait-input") {
      options.waitInput = true;
    } else if (arg == "--batch") {
      options.batch = true;
    } else if (arg == "--read-line") {
      options.readLine = true;
    } else if (arg == "--settings") {
      options.settings = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return 2;
  if (options.print != nullptr) {
    for (const Named& t : kTexts)
      if (std::string_view(options.print) == t.name)
        std::fwrite(t.text.data(), 1, t.text.size(), stdout);
    return 0;
  }
  if (options.waitInput) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    poll(&in, 1, -1);
  }
  const std::optional<termios> settingsBefore = ttySettings();
  if (options.before != nullptr) {
    std::fputs(options.before, stdout);
    std::fflush(stdout);
  }
  if (options.batch) {
    std::vector<std::string_view> texts;
    for (const Named& t : kTexts) texts.push_back(t.text);
    width::askTerminal(texts);
  }
  std::string out;
  for (const Named& t : kTexts)
    out += std::string(t.name) + "=" + answer(width::terminalClusterWidth(t.text)) + "\n";
  out += flagsLine();
  if (options.cost > 0) out += costLine(options.cost, options.batch);
  if (options.settings) out += settingsLine(settingsBefore);
  if (options.readLine) {
    std::string line;
    std::getline(std::cin, line);
    out += "read=" + line + "\n";
  }
  if (options.outFile != nullptr) {
    std::ofstream(options.outFile, std::ios::binary) << out;
  } else {
    std::fputs(("\n" + out).c_str(), stdout);
    std::fflush(stdout);
  }
}
