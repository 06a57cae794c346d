#pragma once
// The rate sheet as the table engine, the sheet and the executables must all
// draw it, kept once so that the three levels cannot drift apart.

#include <string>

namespace valquin::testing {

// The lines under every sheet.
inline const std::string kSheetFootnotes =
    "备注：\n"
    "1. 单位：人民币/100外币。\n"
    "2. 本牌价展示的汇率仅供参考，成交价以各地分行实际交易汇率为准。\n";

// The table of two quotations (rates/testdata/answers/two_records.json):
// 美元 USD and 欧元 EUR, published 2025-11-04 10:30:00.
inline const std::string kTwoRecordTable =
    "+------+------+------------+------------+------------+------------+---------------------+\n"
    "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 |      发布时间       |\n"
    "+------+------+------------+------------+------------+------------+---------------------+\n"
    "| 美元 | USD  | 718.57     | 712.78     | 721.59     | 721.59     | 2025-11-04 10:30:00 |\n"
    "| 欧元 | EUR  | 826.14     | 800.47     | 832.19     | 834.89     | 2025-11-04 10:30:00 |\n"
    "+------+------+------------+------------+------------+------------+---------------------+\n";

// The whole sheet of those two quotations.
inline const std::string kTwoRecordSheet = kTwoRecordTable + kSheetFootnotes;

}  // namespace valquin::testing
