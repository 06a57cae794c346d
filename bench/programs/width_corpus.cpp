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
#include <cstdint>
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

// n zeroed values, never unmapped (the process ends with them), in memory
// that asks for huge pages and is filled in at once. A page fault costs
// microseconds on a virtual machine; the corpus and its line index in 4 KiB
// pages took more than a pass to fault in.
template <typename T>
std::span<T> region(std::size_t n) {
  if (n == 0) return {};
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  const std::size_t bytes = (n * sizeof(T) + kHuge - 1) / kHuge * kHuge;
  void* at =
      ::mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) {
    std::cerr << "bench_width_corpus: out of memory\n";
    std::exit(1);
  }
  const std::size_t misalign = reinterpret_cast<std::uintptr_t>(at) % kHuge;
  char* aligned = static_cast<char*>(at) + (misalign == 0 ? 0 : kHuge - misalign);
  // Either may be refused (no huge pages, an older kernel): the memory is
  // then only slower to fill.
  ::madvise(aligned, bytes, MADV_HUGEPAGE);
  ::madvise(aligned, bytes, MADV_POPULATE_WRITE);
  return {reinterpret_cast<T*>(aligned), n};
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
  // kept out of the way (see region).
  const int fd = ::open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    std::cerr << "bench_width_corpus: cannot read " << path << "\n";
    return 1;
  }
  auto size = static_cast<std::size_t>(info.st_size);
  // One byte more, for a last line feed the file may lack.
  std::span<char> text = region<char>(size + 1);
  for (std::size_t got = 0; got < size;) {
    const ssize_t n = ::read(fd, text.data() + got, size - got);
    if (n <= 0) {
      std::cerr << "bench_width_corpus: cannot read " << path << "\n";
      return 1;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (size > 0 && text[size - 1] != '\n') text[size++] = '\n';
  // Each line ends in a NUL where its line feed was, as mbstowcs wants.
  // Line feeds found by memchr, as below: a byte loop here cost a third of a
  // pass.
  std::size_t count = 0;
  for (const char *at = text.data(), *end = at + size;
       (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at) {
    ++count;
  }
  std::span<std::string_view> lines = region<std::string_view>(count);
  std::span<int> widths = region<int>(count);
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
