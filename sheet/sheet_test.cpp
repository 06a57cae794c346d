/*
 * Tests the rate sheet end to end through PrintTable. It checks exact output for ordinary, empty
 * and blank records, control characters from the service, a full disk at every byte of the output,
 * and fitting to a pseudo-terminal of a chosen width. record and twoRecords build the inputs, and
 * print renders into a string stream. FillingBuffer fills up like a disk, and ScopedColumns sets
 * COLUMNS for a single test.
 */
#include "sheet/sheet.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Fills every field; CurrencyType and Reference get a value that PrintTable never puts in a
// column.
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

// Expects success and reports the error's What text otherwise; the output is returned either way,
// so the caller's comparison still runs.
std::string print(const std::vector<GetLatestData>& records) {
  std::ostringstream out;
  const auto shown = PrintTable(records, out);
  EXPECT_TRUE(shown) << shown.error().What();
  return out.str();
}

// Nine lines: a top rule, the header, a rule, two rows, a bottom rule and three footnotes.
TEST(PrintTable, TwoRecordsGiveTheNineLines) {
  std::vector<GetLatestData> records = {
      record("美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04", "10:30:00"),
      record("欧元", "EUR", "826.14", "800.47", "832.19", "834.89", "2025-11-04", "10:30:00"),
  };
  EXPECT_EQ(print(records), testing::kTwoRecordSheet);
}

// With no records the rule after the header is the bottom rule. The last column is 10 wide: 发布时间
// is four double-width characters, 8 columns, plus one pad space on each side.
TEST(PrintTable, EmptyListHasNoRuleUnderTheHeader) {
  EXPECT_EQ(print({}),
            "+------+------+------------+------------+------------+------------+----------+\n"
            "| 币种 | 缩写 | 现汇买入价 | 现钞买入价 | 现汇卖出价 | 现钞卖出价 | 发布时间 |\n"
            "+------+------+------------+------------+------------+------------+----------+\n" +
                testing::kSheetFootnotes);
}

// The leading space makes " 美元" 5 wide, so the first column grows to 7. An empty date and time
// still leave the joining space. A default record still draws a row of blanks.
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

// Every control is checked to be gone from the whole output, and two are checked to show as U+FFFD
// in place, so each one is replaced rather than dropped. The carriage return before the time's
// line feed goes too, because cells keep none.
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

// Takes the first `room` bytes, then refuses everything as a full disk does,
// and counts the writes offered after the first refusal.
class FillingBuffer : public std::streambuf {
 public:
  explicit FillingBuffer(std::size_t room) : room_(room) {}
  const std::string& taken() const { return taken_; }
  int offeredAfterRefusal() const { return offeredAfterRefusal_; }

 protected:
  // Takes what fits and returns that count. A short count makes the ostream set badbit, which is
  // how PrintTable sees the failure. errno is set so the innermost cause carries the system's
  // ENOSPC text.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // Any call after a refusal counts, even one that would take nothing.
    if (refused_) ++offeredAfterRefusal_;
    // Never underflows, since taken_ never grows past room_. With a room of 0, the first write is
    // refused.
    const auto fits = std::min<std::size_t>(static_cast<std::size_t>(n), room_ - taken_.size());
    taken_.append(s, fits);
    if (fits < static_cast<std::size_t>(n)) {
      refused_ = true;
      errno = ENOSPC;
    }
    return static_cast<std::streamsize>(fits);
  }
  // With no put area, each single character arrives here and meets the same limit; eof passes as
  // success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::size_t room_;
  std::string taken_;
  // Set on the first short write and never cleared.
  bool refused_ = false;
  int offeredAfterRefusal_ = 0;
};

// Wherever the disk fills, in the table or in the footnotes, the sheet says
// it was lost, with the system's text, and tries nothing more.
TEST(PrintTable, AFailedWriteAnywhereIsReturned) {
  const std::vector<GetLatestData> records = {
      record("美元", "USD", "718.57", "712.78", "721.59", "721.59", "2025-11-04", "10:30:00"),
      record("欧元", "EUR", "826.14", "800.47", "832.19", "834.89", "2025-11-04", "10:30:00"),
  };
  const std::string whole = testing::kTwoRecordSheet;
  // Each room from 0 to the full length, so the disk fills at every byte of the table and the
  // footnotes. Only the full length succeeds.
  for (std::size_t room = 0; room <= whole.size(); ++room) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    FillingBuffer buffer(room);
    std::ostream out(&buffer);
    const auto shown = PrintTable(records, out);
    // What was taken must be exactly a prefix of the sheet: nothing is skipped or reordered before
    // the failure.
    EXPECT_EQ(buffer.taken(), whole.substr(0, room));
    // Nothing is tried once a write has been refused.
    EXPECT_EQ(buffer.offeredAfterRefusal(), 0);
    if (room == whole.size()) {
      EXPECT_TRUE(shown);
      continue;
    }
    ASSERT_FALSE(shown);
    // Walks to the innermost cause, however many errors wrap it.
    const table::Error* root = &shown.error();
    while (root->Cause() != nullptr) root = root->Cause();
    EXPECT_EQ(root->Message(), std::strerror(ENOSPC)) << shown.error().What();
  }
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
    // stdio_filebuf closes its descriptor when destroyed, so it gets a duplicate and the
    // terminal's own stays open. The block ends before drain, so the buffer is flushed and closed
    // first.
    __gnu_cxx::stdio_filebuf<char> buffer(dup(pty.fd()), std::ios::out);
    std::ostream out(&buffer);
    // The stream is a real terminal here, so PrintTable asks it for its width.
    EXPECT_TRUE(PrintTable(records, out));
  }
  return pty.drain();
}

// The golden is 89 wide (1+7+7+4×13+22), so at 89 columns or more the fit leaves it as it is.
TEST(PrintTable, OnATerminalAsWideAsTheSheetOrWiderItIsUnchanged) {
  for (const int columns : {89, 90, 200}) {
    EXPECT_EQ(printOnTerminal(twoRecords(), columns), testing::kTwoRecordSheet)
        << columns << " columns";
  }
}

// At 80 columns the first and last columns keep their width while 缩写 and the four price columns
// narrow. For example, 现汇买入价 (10 wide) breaks after 8, leaving 价 on a second line.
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
  // Lines are measured by display width, not by bytes.
  std::istringstream lines(narrow);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_LE(width::Width(line), 50) << line;
  // Unfitted, the sheet is 9 lines, so more than 12 shows that the table and footnotes wrapped
  // further.
  EXPECT_GT(count, 12) << narrow;
}

// Sets COLUMNS for one test and puts the old value back.
class ScopedColumns {
 public:
  // Saves any value already set before setenv overwrites it.
  explicit ScopedColumns(const char* value) {
    if (const char* old = getenv("COLUMNS")) old_ = old;
    setenv("COLUMNS", value, 1);
  }
  // Restores the saved value, or removes COLUMNS if none was set, so later tests see the
  // environment as it was.
  ~ScopedColumns() {
    if (old_) {
      setenv("COLUMNS", old_->c_str(), 1);
    } else {
      unsetenv("COLUMNS");
    }
  }
  // Not copyable: each copy would restore the old value on its own.
  ScopedColumns(const ScopedColumns&) = delete;
  ScopedColumns& operator=(const ScopedColumns&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(PrintTable, AnywhereButATerminalColumnsIsNotRead) {
  // 40 is far narrower than the 89-wide sheet, yet a string stream must still get the unfitted
  // golden.
  ScopedColumns columns("40");
  EXPECT_EQ(print(twoRecords()), testing::kTwoRecordSheet);
}

}  // namespace
}  // namespace valquin::sheet
