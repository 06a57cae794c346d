// The rates of a few currencies by region as an HTML table.
//
// The caption is the table's first element, alignments are styles, and a
// region written once for its run of rows (hierarchical merging) is one cell
// with a rowspan:
//
//   <table>
//   <caption style="text-align:left">ICBC, per 100 units</caption>
//   <thead>
//   <tr>
//   <th scope="col" style="text-align:center">REGION</th>
//   <th scope="col" style="text-align:center">CURRENCY</th>
//   <th scope="col" style="text-align:center">BUY</th>
//   <th scope="col" style="text-align:center">SELL</th>
//   </tr>
//   </thead>
//   <tbody>
//   <tr>
//   <td style="text-align:left">Americas</td>
//   <td style="text-align:left">USD</td>
//   <td style="text-align:right">711.52</td>
//   <td style="text-align:right">714.53</td>
//   </tr>
//   <tr>
//   <td rowspan="2" style="text-align:left">Europe</td>
//   <td style="text-align:left">EUR</td>
//   <td style="text-align:right">826.14</td>
//   <td style="text-align:right">832.05</td>
//   </tr>
//   ...
//   </tbody>
//   </table>

#include <iostream>
#include <string>
#include <vector>

#include "renderer/html.hpp"
#include "table/table.hpp"

namespace tbl = valquin::table;
using Texts = std::vector<std::string>;

int main() {
  tbl::Config config;
  config.Row.Merging.Mode = tbl::kMergeHierarchical;
  config.Row.Alignment.PerColumn = {tbl::Align(tbl::AlignLeft), tbl::Align(tbl::AlignLeft),
                                    tbl::Align(tbl::AlignRight), tbl::Align(tbl::AlignRight)};

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewHTML()), tbl::WithConfig(config));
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
