// The rates of a few currencies by region as CSV (with a tab as the delimiter, TSV).
//
// Each record ends in CR LF; a region written once for its run of rows
// (hierarchical merging) is repeated in every row it covers, since a CSV is
// data, not layout; a caption has no place in it:
//
//   REGION,CURRENCY,BUY,SELL
//   Americas,USD,711.52,714.53
//   Europe,EUR,826.14,832.05
//   Europe,GBP,940.02,946.90
//   Asia,JPY,4.6712,4.7048

#include <iostream>
#include <string>
#include <vector>

#include "renderer/csv.hpp"
#include "table/table.hpp"

namespace tbl = valquin::table;
using Texts = std::vector<std::string>;

int main() {
  tbl::Config config;
  config.Row.Merging.Mode = tbl::kMergeHierarchical;
  config.Row.Alignment.PerColumn = {tbl::Align(tbl::AlignLeft), tbl::Align(tbl::AlignLeft),
                                    tbl::Align(tbl::AlignRight), tbl::Align(tbl::AlignRight)};

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewCSV()), tbl::WithConfig(config));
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
