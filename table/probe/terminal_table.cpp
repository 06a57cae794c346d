// A child process of table/terminal_alignment_test.cpp: draws a table whose
// rows hold emoji, Hangul jamo and CJK clusters, in the cluster mode named
// by the first argument ("codepoints", "graphemes" or "terminal"), and prints its lines
// up to the one numbered by the second (from 0; past the end, the last),
// that one without its line feed, so that the cursor stands where the line
// ends. With a third argument, the whole table is also written into that
// file. With --read-line last, it then reads a line and prints
// "\nread=<line>".
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"
#include "width/cluster.hpp"

namespace {

struct Row {
  const char* name;
  const char* text;
};

// Texts the clustering terminals draw otherwise than code point by code
// point, and a few they draw the same way. Left out: a zero width joiner
// between two letters, after which tmux 3.3a joins the next character beyond
// ASCII, here the table's border, to the cell before it, so that no mode
// can line it up there.
constexpr Row kRows[] = {
    {"flag-cn", "\U0001F1E8\U0001F1F3"},
    {"flag-jp", "\U0001F1EF\U0001F1F5"},
    {"regional-lone", "\U0001F1E8"},
    {"thumbs-medium", "\U0001F44D\U0001F3FD"},
    {"heart-vs16", "\u2764\uFE0F"},
    {"warning-vs16", "\u26A0\uFE0F"},
    {"keycap-1", "1\uFE0F\u20E3"},
    {"keycap-bare", "#\u20E3"},
    {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"rainbow-flag", "\U0001F3F3\uFE0F\u200D\U0001F308"},
    {"technologist-dark", "\U0001F469\U0001F3FF\u200D\U0001F4BB"},
    {"england", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"},
    {"hangul-jamo", "\u1112\u1161\u11AB"},
    {"e-acute", "e\u0301"},
    {"cjk", "\u5E01\u79CD"},
    {"ascii", "abc"},
};

}  // namespace

int main(int argc, char** argv) {
  namespace tbl = valquin::table;
  namespace width = valquin::width;
  if (argc < 3) {
    std::cerr << "usage: " << argv[0]
              << " codepoints|graphemes|terminal LINE [FILE] [--read-line]\n";
    return 2;
  }
  const std::string_view mode = argv[1];
  width::SetClusterMode(mode == "terminal"    ? width::ClusterMode::Terminal
                        : mode == "graphemes" ? width::ClusterMode::Graphemes
                                              : width::ClusterMode::CodePoints);
  std::ostringstream drawn;
  auto t = tbl::NewWriter(drawn);
  t.Header("Name", "Text");
  for (const Row& row : kRows) (void)t.Append(row.name, row.text);
  // Render asks the terminal about every cell at once, before any is measured.
  (void)t.Render();
  const bool readLine = std::string_view(argv[argc - 1]) == "--read-line";
  if (argc > 3 + static_cast<int>(readLine))
    std::ofstream(argv[3], std::ios::binary) << drawn.str();
  std::vector<std::string> lines;
  std::istringstream in(drawn.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::size_t last =
      std::min<std::size_t>(std::strtoul(argv[2], nullptr, 10), lines.size() - 1);
  for (std::size_t i = 0; i < last; ++i) std::cout << lines[i] << '\n';
  std::cout << lines[last] << std::flush;
  if (readLine) {
    std::string line;
    std::getline(std::cin, line);
    std::cout << "\nread=" << line << std::flush;
  }
}
