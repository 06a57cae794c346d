#include "sheet/sheet.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/pseudo_terminal.hpp"
#include "testing/sheet_goldens.hpp"
#include "width/width.hpp"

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

std::vector<GetLatestData> twoRecords() {
  return {
      record("美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04", "10:30:00"),
      record("欧元", "EUR", "826.14", "800.47", "832.19", "834.89", "2025-11-04", "10:30:00"),
  };
}

// The sheet printed on a terminal `columns` wide.
std::string printOnTerminal(const std::vector<GetLatestData>& records, int columns) {
  ::valquin::testing::PseudoTerminal pty(columns);
  {
    __gnu_cxx::stdio_filebuf<char> buffer(dup(pty.fd()), std::ios::out);
    std::ostream out(&buffer);
    PrintTable(records, out);
  }
  return pty.drain();
}

TEST(PrintTable, OnATerminalAsWideAsTheSheetOrWiderItIsUnchanged) {
  for (const int columns : {89, 90, 200}) {
    EXPECT_EQ(printOnTerminal(twoRecords(), columns), testing::kTwoRecordSheet)
        << columns << " columns";
  }
}

TEST(PrintTable, OnANarrowerTerminalItIsFittedToIt) {
  // The headers wrap rather than the time: one line a row.
  EXPECT_EQ(printOnTerminal(twoRecords(), 80),
            "+------+-----+----------+----------+----------+----------+---------------------+\n"
            "| 币种 | 缩  | 现汇买入 | 现钞买入 | 现汇卖出 | 现钞卖出 |      发布时间       |\n"
            "|      | 写  |    价    |    价    |    价    |    价    |                     |\n"
            "+------+-----+----------+----------+----------+----------+---------------------+\n"
            "| 美元 | USD | 718.57   | 712.78   | 721.59   | 721.59   | 2025-11-04 10:30:00 |\n"
            "| 欧元 | EUR | 826.14   | 800.47   | 832.19   | 834.89   | 2025-11-04 10:30:00 |\n"
            "+------+-----+----------+----------+----------+----------+---------------------+\n" +
                testing::kSheetFootnotes);
  // Narrower still, the footnotes wrap too, and no line is wider than the
  // terminal.
  const std::string narrow = printOnTerminal(twoRecords(), 50);
  std::istringstream lines(narrow);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_LE(width::Width(line), 50) << line;
  EXPECT_GT(count, 12) << narrow;
}

// Sets COLUMNS for one test and puts the old value back.
class ScopedColumns {
 public:
  explicit ScopedColumns(const char* value) {
    if (const char* old = getenv("COLUMNS")) old_ = old;
    setenv("COLUMNS", value, 1);
  }
  ~ScopedColumns() {
    if (old_) {
      setenv("COLUMNS", old_->c_str(), 1);
    } else {
      unsetenv("COLUMNS");
    }
  }
  ScopedColumns(const ScopedColumns&) = delete;
  ScopedColumns& operator=(const ScopedColumns&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(PrintTable, AnywhereButATerminalColumnsIsNotRead) {
  ScopedColumns columns("40");
  EXPECT_EQ(print(twoRecords()), testing::kTwoRecordSheet);
}

}  // namespace
}  // namespace valquin::sheet
