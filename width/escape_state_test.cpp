// SelfContainedLines and EscapeState: each line re-opens what was in force
// where it starts and closes what is in force where it ends, so every
// character keeps its attributes and link while nothing leaks past a line.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "width/escape.hpp"
#include "width/escape_state.hpp"

namespace valquin::width {
namespace {

using Lines = std::vector<std::string>;

TEST(EscapeState, LinesReopenAndCloseWhatIsInForce) {
  struct Case {
    const char* name;
    Lines in;
    Lines want;
  };
  const Case cases[] = {
      {"no escape sequences: untouched", {"plain", "text"}, {"plain", "text"}},
      {"closed on its own line: untouched",
       {"\x1b[31mred\x1b[0m", "x"},
       {"\x1b[31mred\x1b[0m", "x"}},
      {"a colour over two lines",
       {"\x1b[31mred and", "more\x1b[0m"},
       {"\x1b[31mred and\x1b[0m", "\x1b[31mmore\x1b[0m"}},
      {"never reset: closed at the cell's end", {"\x1b[1mbold"}, {"\x1b[1mbold\x1b[0m"}},
      {"several sequences become one",
       {"\x1b[1m\x1b[4;32mx", "y", "\x1b[22mz"},
       {"\x1b[1m\x1b[4;32mx\x1b[0m", "\x1b[1;4;32my\x1b[0m", "\x1b[1;4;32m\x1b[22mz\x1b[0m"}},
      {"256 and 24-bit colours",
       {"\x1b[38;5;196;48;2;1;2;3ma", "b"},
       {"\x1b[38;5;196;48;2;1;2;3ma\x1b[0m", "\x1b[38;5;196;48;2;1;2;3mb\x1b[0m"}},
      {"a link over two lines",
       {"\x1b]8;;https://x.example\x1b\\click", "here\x1b]8;;\x1b\\ after"},
       {"\x1b]8;;https://x.example\x1b\\click\x1b]8;;\x1b\\",
        "\x1b]8;;https://x.example\x1b\\here\x1b]8;;\x1b\\ after"}},
      {"a reset in the middle ends the state",
       {"\x1b[31ma\x1b[0m b", "c"},
       {"\x1b[31ma\x1b[0m b", "c"}},
      {"an unknown parameter is re-sent",
       {"\x1b[73mx", "y"},
       {"\x1b[73mx\x1b[0m", "\x1b[73my\x1b[0m"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines got = c.in;
    SelfContainedLines(got);
    EXPECT_EQ(got, c.want);
  }
}

TEST(EscapeState, UnknownParametersAreBounded) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "\x1b[73m";
  EscapeState s;
  s.Feed(text);
  EXPECT_LT(s.Open().size(), 200u);
}

// An oracle of its own: the attributes a terminal shows, by group, from the
// vocabulary the random texts use.
using Attrs = std::map<std::string, std::string>;

void applyOracle(Attrs& a, const std::string& params) {
  std::vector<std::string> p;
  std::string cur;
  for (char c : params + ";") {
    if (c == ';') {
      p.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  for (std::size_t k = 0; k < p.size(); ++k) {
    const std::string& x = p[k];
    if (x.empty() || x == "0") {
      a.clear();
    } else if (x == "1") {
      a["bold"] = "1";
    } else if (x == "2") {
      a["dim"] = "1";
    } else if (x == "22") {
      a.erase("bold");
      a.erase("dim");
    } else if (x == "3") {
      a["italic"] = "1";
    } else if (x == "23") {
      a.erase("italic");
    } else if (x == "4") {
      a["underline"] = "1";
    } else if (x == "24") {
      a.erase("underline");
    } else if (x == "7") {
      a["reverse"] = "1";
    } else if (x == "27") {
      a.erase("reverse");
    } else if (x == "39") {
      a.erase("fg");
    } else if (x == "49") {
      a.erase("bg");
    } else if (x == "38" || x == "48") {
      const std::size_t more = p[k + 1] == "5" ? 2 : 4;
      std::string v;
      for (std::size_t m = 1; m <= more; ++m) v += p[k + m] + ";";
      a[x == "38" ? "fg" : "bg"] = v;
      k += more;
    } else {
      a[x[0] == '3' || x[0] == '9' ? "fg" : "bg"] = x;
    }
  }
}

struct Shown {
  char c;
  Attrs attrs;
  std::string link;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// What a terminal in the default state shows for text: each visible
// character with its attributes and link; the state left at the end.
std::vector<Shown> show(const std::string& text, Attrs& attrs, std::string& link) {
  std::vector<Shown> out;
  const EscapePattern pattern = Filter();
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = pattern.MatchAt(text, i); n > 0) {
      const std::string seq = text.substr(i, n);
      if (seq[1] == '[') applyOracle(attrs, seq.substr(2, seq.size() - 3));
      if (seq.starts_with("\x1b]8;")) {
        const std::string uri = seq.substr(seq.find(';', 4) + 1);
        link = uri.starts_with("\x1b\\") ? "" : uri;
      }
      i += n;
      continue;
    }
    out.push_back({text[i], attrs, link});
    ++i;
  }
  return out;
}

TEST(EscapeState, RandomCellsKeepEveryCharactersLookAndLeakNothing) {
  const std::vector<std::string> pieces = {"a",
                                           "b",
                                           " ",
                                           "\x1b[1m",
                                           "\x1b[2m",
                                           "\x1b[22m",
                                           "\x1b[3m",
                                           "\x1b[23m",
                                           "\x1b[4m",
                                           "\x1b[24m",
                                           "\x1b[7m",
                                           "\x1b[27m",
                                           "\x1b[31m",
                                           "\x1b[92m",
                                           "\x1b[39m",
                                           "\x1b[44m",
                                           "\x1b[49m",
                                           "\x1b[0m",
                                           "\x1b[m",
                                           "\x1b[38;5;200m",
                                           "\x1b[48;2;1;2;3m",
                                           "\x1b[1;31;4m",
                                           "\x1b[0;32m",
                                           "\x1b]8;;https://a\x1b\\",
                                           "\x1b]8;id=1;https://b\a",
                                           "\x1b]8;;\x1b\\"};
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    const int n = 1 + static_cast<int>(rng() % 20);
    for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
    // Cut between pieces, as a wrap would.
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t len = Filter().MatchAt(text, i);
      line += text.substr(i, len > 0 ? len : 1);
      i += len > 0 ? len : 1;
      if (rng() % 4 == 0) {
        lines.push_back(line);
        line.clear();
      }
    }
    lines.push_back(line);

    Attrs attrs;
    std::string link;
    const std::vector<Shown> want = show(text, attrs, link);
    SelfContainedLines(lines);
    std::vector<Shown> got;
    for (const auto& l : lines) {
      Attrs lineAttrs;
      std::string lineLink;
      for (const auto& s : show(l, lineAttrs, lineLink)) got.push_back(s);
      EXPECT_TRUE(lineAttrs.empty()) << "attributes left on at the end of a line";
      EXPECT_TRUE(lineLink.empty()) << "a link left open at the end of a line";
    }
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace valquin::width
