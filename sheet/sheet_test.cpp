#include "sheet/sheet.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/sheet_goldens.hpp"

namespace valquin::sheet {
namespace {

using rates::GetLatestData;

GetLatestData record(std::string ch, std::string en, std::string fb, std::string cb, std::string fs,
                     std::string cs, std::string date, std::string time) {
  GetLatestData r;
  r.CurrencyType = "ignored";
  r.Reference = "ignored";
  r.CurrencyCHName = std::move(ch);
  r.CurrencyENName = std::move(en);
  r.ForeignBuy = std::move(fb);
  r.CashBuy = std::move(cb);
  r.ForeignSell = std::move(fs);
  r.CashSell = std::move(cs);
  r.PublishDate = std::move(date);
  r.PublishTime = std::move(time);
  return r;
}

std::string print(const std::vector<GetLatestData>& records) {
  std::ostringstream out;
  PrintTable(records, out);
  return out.str();
}

TEST(PrintTable, TwoRecordsGiveTheNineLines) {
  std::vector<GetLatestData> records = {
      record("美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04", "10:30:00"),
      record("欧元", "EUR", "826.14", "800.47", "832.19", "834.89", "2025-11-04", "10:30:00"),
  };
  EXPECT_EQ(print(records), testing::kTwoRecordSheet);
}

TEST(PrintTable, EmptyListHasNoRuleUnderTheHeader) {
  EXPECT_EQ(print({}),
            "+------+------+------------+------------+------------+------------+----------+\n"
            "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 | 发布时间 |\n"
            "+------+------+------------+------------+------------+------------+----------+\n" +
                testing::kSheetFootnotes);
}

TEST(PrintTable, SpacesAreKeptAndAnEmptyRecordStillMakesARow) {
  std::vector<GetLatestData> records = {
      record(" 美元", "USD ", "1", "2", "3", "4", "", ""),
      GetLatestData{},
  };
  EXPECT_EQ(print(records),
            "+-------+------+------------+------------+------------+------------+----------+\n"
            "| 币种  | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 | 发布时间 |\n"
            "+-------+------+------------+------------+------------+------------+----------+\n"
            "|  美元 | USD  | 1          | 2          | 3          | 4          |          |\n"
            "|       |      |            |            |            |            |          |\n"
            "+-------+------+------------+------------+------------+------------+----------+\n" +
                testing::kSheetFootnotes);
}

TEST(PrintTable, ControlCharactersFromTheServiceCannotReachTheTerminal) {
  std::vector<GetLatestData> records = {
      record("美\x1b[2J元", "U\rSD", "1\x7f", "2", "3", "4", "d", "t\r\n"),
  };
  std::string out = print(records);
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
  EXPECT_EQ(out.find('\x7f'), std::string::npos);
  EXPECT_NE(out.find("美\uFFFD[2J元"), std::string::npos);
  EXPECT_NE(out.find("U\uFFFDSD"), std::string::npos);
}

}  // namespace
}  // namespace valquin::sheet
