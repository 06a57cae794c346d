// Whole-process benchmark: the display width of every line of a corpus
// (../shared/bench/width_floor.c --dump FILE), by the library's Width or, as
// the floor, by glibc's mbstowcs + wcswidth exactly as width_floor measures
// it. Each pass measures every line once; several passes keep the reading
// of the file a small part of the run.
//
//   bench_width_corpus [--glibc | --compare] [--print] [--passes N] FILE
//
// --print writes each line's width, to check that a change keeps every
// result. --compare times the two in turn, pass after pass, in this one
// process, and prints the median pass of each and their ratio: on a busy
// machine the steadiest way to compare the passes alone.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "width/width.hpp"

int main(int argc, char** argv) {
  bool glibc = false, print = false, compare = false;
  int passes = 10;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--glibc")) {
      glibc = true;
    } else if (!std::strcmp(argv[i], "--compare")) {
      compare = true;
    } else if (!std::strcmp(argv[i], "--print")) {
      print = true;
    } else if (!std::strcmp(argv[i], "--passes") && i + 1 < argc) {
      passes = std::atoi(argv[++i]);
    } else {
      path = argv[i];
    }
  }
  if (!path || passes < 1) {
    std::cerr << "usage: bench_width_corpus [--glibc | --compare] [--print] [--passes N] FILE\n";
    return 2;
  }
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::string text(file ? static_cast<std::size_t>(file.tellg()) : 0, '\0');
  if (!file || !file.seekg(0).read(text.data(), static_cast<std::streamsize>(text.size()))) {
    std::cerr << "bench_width_corpus: cannot read " << path << "\n";
    return 1;
  }
  // Each line ends in a NUL where its line feed was, as mbstowcs wants.
  if (!text.empty() && text.back() != '\n') text.push_back('\n');
  std::vector<std::string_view> lines;
  std::size_t longest = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    text[nl] = '\0';
    lines.emplace_back(text.data() + at, nl - at);
    longest = std::max(longest, nl - at);
    at = nl + 1;
  }

  std::vector<int> widths(lines.size());
  if ((glibc || compare) && !std::setlocale(LC_ALL, "C.UTF-8")) {
    std::cerr << "bench_width_corpus: no C.UTF-8 locale\n";
    return 1;
  }
  std::vector<wchar_t> buf(longest + 1);
  auto glibcPass = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t n = std::mbstowcs(buf.data(), lines[i].data(), longest + 1);
      widths[i] = wcswidth(buf.data(), n);
    }
  };
  auto widthPass = [&] {
    for (std::size_t i = 0; i < lines.size(); ++i) widths[i] = valquin::width::Width(lines[i]);
  };
  valquin::width::Init();
  if (compare) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> g, w;
    auto time = [](auto pass) {
      const auto start = Clock::now();
      pass();
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int p = 0; p < passes; ++p) {
      g.push_back(time(glibcPass));
      w.push_back(time(widthPass));
    }
    std::sort(g.begin(), g.end());
    std::sort(w.begin(), w.end());
    const double gm = g[g.size() / 2], wm = w[w.size() / 2];
    std::printf("median pass: glibc %.2f ms, Width %.2f ms, Width / glibc %.2f\n", gm, wm, wm / gm);
    return 0;
  }
  for (int p = 0; p < passes; ++p) glibc ? glibcPass() : widthPass();
  if (print) {
    std::string out;
    for (int w : widths) out += std::to_string(w) + '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  } else {
    long long total = 0;
    for (int w : widths) total += w;
    std::printf("%zu lines, %lld cells\n", lines.size(), total);
  }
  return 0;
}
