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
// drawn as above. Reports nothing: write errors are ignored, and the
// footnotes are written even if the table fails.
void PrintTable(const std::vector<rates::GetLatestData>& records, std::ostream& out);
// The same on standard output.
void PrintTable(const std::vector<rates::GetLatestData>& records);

}  // namespace valquin::sheet
