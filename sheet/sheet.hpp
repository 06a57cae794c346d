#pragma once
// The rate sheet: what a user of valquin reads.
//
//   PrintTable(records);  // standard output:
//   +------+------+------------+------------+------------+------------+---------------------+
//   | 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |      发布时间       |
//   +------+------+------------+------------+------------+------------+---------------------+
//   | 美元 | USD  | 718.57     | 712.78     | 721.59     | 721.59     | 2025-11-04 10:30:00 |
//   +------+------+------------+------------+------------+------------+---------------------+
//   备注：
//   1. 单位：人民币/100外币。
//   2. 本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。

#include <array>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "rates/records.hpp"
#include "table/types/error.hpp"

namespace valquin::sheet {

// The seven column headers, in column order.
inline constexpr std::array<std::string_view, 7> sheetHeaders = {
    "币种", "缩写", "现汇买入价", "现钞买入价", "现汇卖出价", "现钞卖出价", "发布时间"};

// The footnotes written under the table, each followed by a line feed.
inline constexpr std::array<std::string_view, 3> kSheetFootnotes = {
    "备注：",
    "1. 单位：人民币/100外币。",
    "2. 本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。",
};

// Prints the sheet of records, in their order, then the footnotes. Texts are
// shown as received, except that control characters (which would let the
// service drive the terminal) are shown as U+FFFD. On a terminal narrower
// than the sheet, the sheet is fitted to it (columns narrowed, texts wrapped,
// nothing cut); anywhere else, a pipe or a file whatever COLUMNS says, it is
// drawn as above. The engine's own failures are not the reader's concern (the
// footnotes follow whatever the table gave), but a write that fails loses
// the sheet: its failure is returned, its innermost cause the system's text
// when the system gave one, and nothing more is written after it.
//   if (auto shown = PrintTable(records, std::cout); !shown) report(shown.error());
//   // "write failed: No space left on device"
table::Status PrintTable(const std::vector<rates::GetLatestData>& records, std::ostream& out);
// The same on standard output.
table::Status PrintTable(const std::vector<rates::GetLatestData>& records);

}  // namespace valquin::sheet
