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
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "width/width.hpp"

namespace {

// n zeroed values in pages that are already there; never unmapped, the
// process ends with them.
template <typename T>
std::span<T> populated(std::size_t n) {
  if (n == 0) return {};
  void* at = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (at == MAP_FAILED) {
    std::cerr << "bench_width_corpus: out of memory\n";
    std::exit(1);
  }
  return {static_cast<T*>(at), n};
}

}  // namespace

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
  // Set-up is the same for both sides and not what is compared, so it is
  // kept out of the way: the corpus is mapped privately with its pages
  // copied in one call, and the line index comes in pages that are already
  // there. Read into fresh memory and faulted in page by page, the corpus
  // and the index cost more than a pass on a machine where faults are dear.
  const int fd = ::open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    std::cerr << "bench_width_corpus: cannot read " << path << "\n";
    return 1;
  }
  auto size = static_cast<std::size_t>(info.st_size);
  std::span<char> text;
  if (size > 0) {
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) {
      std::cerr << "bench_width_corpus: cannot read " << path << "\n";
      return 1;
    }
    text = {static_cast<char*>(at), size};
  }
  ::close(fd);
  if (size > 0 && text[size - 1] != '\n') {
    // The last line lacks its line feed, and the mapping has no byte to spare.
    std::span<char> copy = populated<char>(size + 1);
    std::copy(text.begin(), text.end(), copy.begin());
    copy[size++] = '\n';
    text = copy;
  }
  // Each line ends in a NUL where its line feed was, as mbstowcs wants.
  const auto count = static_cast<std::size_t>(std::count(text.data(), text.data() + size, '\n'));
  std::span<std::string_view> lines = populated<std::string_view>(count);
  std::span<int> widths = populated<int>(count);
  std::size_t longest = 0;
  for (std::size_t at = 0, i = 0; at < size; ++i) {
    const auto nl = static_cast<std::size_t>(
        static_cast<const char*>(std::memchr(text.data() + at, '\n', size - at)) - text.data());
    text[nl] = '\0';
    lines[i] = std::string_view(text.data() + at, nl - at);
    longest = std::max(longest, nl - at);
    at = nl + 1;
  }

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
