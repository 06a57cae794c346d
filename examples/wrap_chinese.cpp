// A column of Chinese remarks wrapped to 16 cells, and the bank's footnote as
// a caption wrapped to the table's width. Chinese has no spaces between
// words: the wrap breaks between ideographs, never before "，" or "。", and
// keeps "USD/CNY" and "7.1234" whole where they fit.
//
//   ┌──────┬────────┬──────────────────┐
//   │ 币种 │  汇率  │       说明       │
//   ├──────┼────────┼──────────────────┤
//   │ 美元 │ 7.1234 │ 汇率 USD/CNY     │
//   │      │        │ 仅供参考         │
//   │ 日元 │ 0.0472 │ 每一百日元折合人 │
//   │      │        │ 民币，以成交价为 │
//   │      │        │ 准。             │
//   └──────┴────────┴──────────────────┘
//   本牌价展示的汇率仅供参考，成交价以各
//   地分行实际交易汇率为准。

#include <iostream>

#include "table/table.hpp"

namespace tbl = valquin::table;

int main() {
  tbl::Config config;
  config.Row.Formatting.AutoWrap = tbl::kWrapNormal;
  config.Row.ColMaxWidths.PerColumn = {{2, 18}};  // 16 cells of text and the padding
  config.Row.Alignment.Global = tbl::AlignLeft;

  tbl::Table t = tbl::NewWriter(std::cout);
  t.Options(tbl::WithConfig(config));
  t.Header("币种", "汇率", "说明");
  (void)t.Append("美元", "7.1234", "汇率 USD/CNY 仅供参考");
  (void)t.Append("日元", "0.0472", "每一百日元折合人民币，以成交价为准。");
  t.Caption({.Text = "本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。", .Spot = 4});

  if (auto done = t.Render(); !done) std::cerr << done.error().What() << '\n';
}
