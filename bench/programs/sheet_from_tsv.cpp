// Whole-process benchmark: prints the rate sheet for the rows of a TSV file
// (seven cells a line, as ../shared/bench/gen_rates.py writes them) with the
// table engine, set up as the sheet sets it up, so that the bytes are the
// sheet valquin prints for those rows; an empty file gives the empty sheet,
// which is what starting up costs. The cells go to the table as read: the
// sheet's own screening of received texts for controls is not the engine's
// cost, and these rows hold none.
//
//   bench_sheet_from_tsv rates-100000.tsv > sheet.txt
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/blueprint.hpp"
#include "sheet/sheet.hpp"
#include "table/table.hpp"
#include "width/width.hpp"

namespace vt = valquin::table;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_sheet_from_tsv FILE.tsv\n";
    return 2;
  }
  valquin::width::Init();  // as valquin does, before anything else
  // Buffers for a program that moves megabytes: the sheet goes out and the
  // file comes in 64 KiB at a time, not 4 and 8 KiB (a system call each).
  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
  static char inBuffer[1 << 16];
  std::ifstream file;
  file.rdbuf()->pubsetbuf(inBuffer, sizeof inBuffer);
  file.open(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "bench_sheet_from_tsv: cannot read " << argv[1] << "\n";
    return 1;
  }

  vt::Table t = vt::NewWriter(std::cout);
  const auto& headers = valquin::sheet::sheetHeaders;
  t.Header(std::vector<std::string>(headers.begin(), headers.end()));
  vt::Rendition rendition;
  rendition.Symbols = vt::NewSymbols(1);
  vt::Config config;
  config.Row.Alignment.Global = vt::AlignLeft;
  t.Options(vt::WithRenderer(valquin::renderer::NewBlueprint(rendition)), vt::WithConfig(config));

  std::string line;
  while (std::getline(file, line)) {
    std::vector<std::string> cells;
    cells.reserve(7);
    std::string_view rest = line;
    for (int k = 0; k < 7; ++k) {
      const std::size_t tab = k < 6 ? rest.find('\t') : std::string_view::npos;
      cells.emplace_back(rest.substr(0, tab));
      rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }
    (void)t.Append(std::move(cells));
  }
  (void)t.Render();
  for (std::string_view note : valquin::sheet::kSheetFootnotes) std::cout << note << '\n';
  std::cout.flush();
  return std::cout ? 0 : 1;
}
