// One table fitted to 100, 60 and 40 cells (Config::Fit.Width). At 100 it
// fits and is drawn exactly as without the setting; narrower, the short
// columns keep their width, the description column takes what is left, and
// its text wraps between words and between ideographs instead of being cut.
// Fit.Terminal takes the width from the terminal instead. At 40:
//
//   +------+--------+----------------------+
//   | CODE |  RATE  |     DESCRIPTION      |
//   +------+--------+----------------------+
//   | USD  | 7.1234 | US dollar 美元，全   |
//   |      |        | 球储备货币，报价以每 |
//   |      |        | 一百外币折合人民币计 |
//   |      |        | (per 100 units)      |
//   ...

#include <iostream>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace tbl = valquin::table;

static void draw(int width) {
  tbl::Config config;
  config.Fit.Width = width;
  tbl::Rendition look;
  look.Symbols = tbl::NewSymbols(1);  // "ascii"

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewBlueprint(look)), tbl::WithConfig(config));
  t.Header(std::vector<std::string>{"code", "rate", "description"});
  (void)t.Append(std::vector<std::string>{
      "USD", "7.1234",
      "US dollar 美元，全球储备货币，报价以每一百外币折合人民币计 (per 100 units)"});
  (void)t.Append(std::vector<std::string>{
      "JPY", "0.0472",
      "Japanese yen 日元, a funding currency; 成交价以各地分行实际交易汇率为准。"});
  (void)t.Append(std::vector<std::string>{"EUR", "7.7410", "Euro 欧元"});
  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}

int main() {
  for (const int width : {100, 60, 40}) {
    std::cout << width << " cells:\n";
    draw(width);
    std::cout << '\n';
  }
}
