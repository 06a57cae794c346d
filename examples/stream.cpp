// A table streamed as its rows are computed: each row shows as soon as it
// is appended, and the table keeps none of them.
//
// The widths of the first two columns are fixed; the third takes the width
// that the header and the rows appended before Start (the sample) give it.
// A value wider than its column is broken with "↩", so that every line keeps
// the table's width.
//
//   +----+--------------+--------+
//   | N  |  FIBONACCI   | DIGITS |
//   +----+--------------+--------+
//   |  1 |            1 |      1 |
//   | 10 |           55 |      2 |
//   …
//   | 50 |  12586269025 |     11 |
//   | 60 | 15480087559↩ |     13 |
//   |    |           20 |        |
//   …
//   +----+--------------+--------+
//   |                    10 rows |
//   +----------------------------+

#include <cstdint>
#include <iostream>
#include <string>

#include "table/table.hpp"

namespace tbl = valquin::table;

int main() {
  tbl::Config config;
  config.Stream.Enable = true;
  config.Widths.PerColumn = tbl::Mapper<int, int>{{0, 4}, {1, 14}};
  config.Row.Alignment.Global = tbl::AlignRight;
  config.Row.Formatting.AutoWrap = tbl::kWrapNone;  // numbers are broken, never wrapped at spaces
  config.Footer.Formatting.MergeMode = tbl::kMergeHorizontal;

  tbl::Rendition look;
  look.Symbols = tbl::NewSymbols(1);

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewBlueprint(look)), tbl::WithConfig(config));
  t.Header("n", "Fibonacci", "Digits");

  // Every tenth Fibonacci number, appended as it is computed.
  std::uint64_t a = 0, b = 1;
  int rows = 0;
  for (int n = 1; n <= 90; ++n) {
    const std::uint64_t f = b;
    b += a;
    a = f;
    if (n != 1 && n % 10 != 0) continue;
    const std::string digits = std::to_string(f);
    if (auto added = t.Append(n, digits, digits.size()); !added) {
      std::cerr << added.error().What() << '\n';
      return 1;
    }
    // The first row is the sample.
    if (++rows == 1) {
      if (auto started = t.Start(); !started) {
        std::cerr << started.error().What() << '\n';
        return 1;
      }
    }
  }
  t.Footer("", "", std::to_string(rows) + " rows");
  if (auto closed = t.Close(); !closed) {
    std::cerr << closed.error().What() << '\n';
    return 1;
  }
}
