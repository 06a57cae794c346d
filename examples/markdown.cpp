// The rates of a few currencies by region as a GitHub Markdown pipe table.
//
// The caption becomes a paragraph above the table, the delimiter row states
// the body's alignments, and a region written once for its run of rows
// (hierarchical merging) stands in its first row only:
//
//   ICBC, per 100 units
//
//   | REGION | CURRENCY | BUY | SELL |
//   | :-- | :-- | --: | --: |
//   | Americas | USD | 711.52 | 714.53 |
//   | Europe | EUR | 826.14 | 832.05 |
//   |  | GBP | 940.02 | 946.90 |
//   | Asia | JPY | 4.6712 | 4.7048 |

#include <iostream>
#include <string>
#include <vector>

#include "renderer/markdown.hpp"
#include "table/table.hpp"

namespace tbl = valquin::table;
using Texts = std::vector<std::string>;

int main() {
  tbl::Config config;
  config.Row.Merging.Mode = tbl::kMergeHierarchical;
  config.Row.Alignment.PerColumn = {tbl::Align(tbl::AlignLeft), tbl::Align(tbl::AlignLeft),
                                    tbl::Align(tbl::AlignRight), tbl::Align(tbl::AlignRight)};

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewMarkdown()), tbl::WithConfig(config));
  t.Header(Texts{"Region", "Currency", "Buy", "Sell"});
  const std::vector<Texts> rates = {
      {"Americas", "USD", "711.52", "714.53"},
      {"Europe", "EUR", "826.14", "832.05"},
      {"Europe", "GBP", "940.02", "946.90"},
      {"Asia", "JPY", "4.6712", "4.7048"},
  };
  for (const auto& row : rates) (void)t.Append(row);
  t.Caption({.Text = "ICBC, per 100 units", .Spot = 1});
  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}
