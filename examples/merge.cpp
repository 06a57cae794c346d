// A sales report with merged cells, drawn twice.
//
// First hierarchically: a region is written once for its run of rows, and a
// city once for its run within the region; the header's two "Location" cells
// join into one heading over both columns.
//
// Then vertically, with rules between the rows: equal quarters down the first
// column form one block and the rules stop short of it.
//
//   ┌─────────────────────┬─────────┬───────┐
//   │      LOCATION       │ PRODUCT │ UNITS │
//   ├──────────┬──────────┼─────────┼───────┤
//   │ North    │ Oslo     │ Apples  │   120 │
//   │          │          │ Pears   │    80 │
//   │          │ Bergen   │ Apples  │    95 │
//   │ South    │ Rome     │ Apples  │   130 │
//   ...
//
//   ├─────────┼────────┼───────┤
//   │ Q1      │ North  │ 295   │
//   │         ├────────┼───────┤
//   │         │ South  │ 235   │
//   ├─────────┼────────┼───────┤

#include <iostream>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace tbl = valquin::table;
using Texts = std::vector<std::string>;

static void byRegion() {
  tbl::Config config;
  config.Header.Formatting.MergeMode = tbl::kMergeHorizontal;
  config.Row.Merging.Mode = tbl::kMergeHierarchical;
  config.Row.Alignment.PerColumn = {tbl::Align(tbl::AlignLeft), tbl::Align(tbl::AlignLeft),
                                    tbl::Align(tbl::AlignLeft), tbl::Align(tbl::AlignRight)};

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithConfig(config));
  t.Header(Texts{"Location", "Location", "Product", "Units"});
  const std::vector<Texts> sales = {
      {"North", "Oslo", "Apples", "120"},  {"North", "Oslo", "Pears", "80"},
      {"North", "Bergen", "Apples", "95"}, {"South", "Rome", "Apples", "130"},
      {"South", "Rome", "Figs", "45"},     {"South", "Seville", "Figs", "60"},
  };
  for (const auto& row : sales) (void)t.Append(row);
  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}

static void byQuarter() {
  tbl::Rendition look;
  look.Symbols = tbl::NewSymbols(2);
  look.Settings.Separators.BetweenRows = tbl::State::On;
  tbl::Config config;
  config.Row.Merging.Mode = tbl::kMergeVertical;
  config.Row.Merging.ByColumnIndex = tbl::Mapper<int, bool>{{0, true}};

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithRenderer(valquin::renderer::NewBlueprint(look)), tbl::WithConfig(config));
  t.Header(Texts{"Quarter", "Region", "Units"});
  const std::vector<Texts> sales = {
      {"Q1", "North", "295"},
      {"Q1", "South", "235"},
      {"Q2", "North", "310"},
      {"Q2", "South", "250"},
  };
  for (const auto& row : sales) (void)t.Append(row);
  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}

int main() {
  byRegion();
  std::cout << '\n';
  byQuarter();
}
