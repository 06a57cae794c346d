// An invoice with a totals footer and a caption below it.
//
// The footer's "Total" stands in the second column; with horizontal merging
// in the footer it moves to the left edge and spans the empty column before
// it. A bottom padding text underlines the footer, and the caption is
// wrapped and centred to the table's width.
//
//   ┌───────────┬───────┬────────┐
//   │   ITEM    │  QTY  │ AMOUNT │
//   ├───────────┼───────┼────────┤
//   │ Coffee    │     2 │   7.00 │
//   │ Croissant │     3 │   6.75 │
//   │ Juice     │     1 │   3.00 │
//   ├───────────┴───────┼────────┤
//   │             Total │  16.75 │
//   │═══════════════════│════════│
//   └───────────────────┴────────┘
//      Prices in euros, service
//              included

#include <iostream>
#include <string>

#include "table/table.hpp"

namespace tbl = valquin::table;

int main() {
  tbl::Config config;
  config.Footer.Formatting.MergeMode = tbl::kMergeHorizontal;
  config.Footer.Padding.Global = tbl::Padding{.Left = " ", .Right = " ", .Bottom = "═"};
  config.Behavior.TrimSpace = tbl::State::On;
  config.Row.Alignment.PerColumn = {tbl::Align(tbl::AlignLeft), tbl::Align(tbl::AlignRight),
                                    tbl::Align(tbl::AlignRight)};

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithConfig(config));
  t.Header("Item", "Qty", "Amount");
  (void)t.Append("Coffee", 2, "7.00");
  (void)t.Append("Croissant", 3, "6.75");
  (void)t.Append("Juice", 1, "3.00");
  t.Footer("", "Total", "16.75");
  t.Caption({.Text = "Prices in euros, service included", .Spot = 5});

  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}
