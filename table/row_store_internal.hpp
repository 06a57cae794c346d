#pragma once
// RowStore: the texts of a table's appended rows, kept compactly until a
// render prepares them.
//
// A row of seven short cells kept as seven std::string takes some 250 bytes
// (the strings and their list) for 50 or so bytes of text, five times what it
// prints; a large table then holds several times its output. Here a row is
// one record — where its cells end, then its texts back to back — in blocks
// of 64 KiB that are filled in turn and never moved: a row costs its bytes,
// four bytes a cell and some twenty bytes of bookkeeping, and a growing table
// copies nothing (a buffer grown by doubling would copy, and touch fresh
// memory for, everything it held each time).
//
//   RowStore rows;
//   rows.add(std::vector<std::string>{"USD", "7.25"});
//   rows.cell(0, 1) == "7.25"; rows.cellCount(0) == 2; rows.line(0) == {"USD", "7.25"}

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

// The texts of a table's rows, in blocks that never move (see the top of this header).
class RowStore {
 public:
  // Keeps a copy of the texts as the next row. False, keeping nothing, for a
  // row whose texts together exceed 4 GiB (cell ends are kept in 32 bits).
  bool add(const std::vector<std::string>& cells) {
    std::size_t bytes = 0;
    for (const auto& cell : cells) bytes += cell.size();
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
    const std::size_t n = cells.size();
    Word* record = room(kHeaderWords + n + (bytes + sizeof(Word) - 1) / sizeof(Word));
    record[0] = static_cast<Word>(cellTotal_);
    record[1] = static_cast<Word>(static_cast<std::uint64_t>(cellTotal_) >> 32);
    record[2] = static_cast<Word>(n);
    Word* ends = record + kHeaderWords;
    // Texts may be read as bytes of any object; the record is made of words
    // so that the cell ends need no other care.
    char* text = reinterpret_cast<char*>(ends + n);
    Word end = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const std::string& cell = cells[j];
      std::copy_n(cell.data(), cell.size(), text + end);
      end += static_cast<Word>(cell.size());
      ends[j] = end;
    }
    rows_.push_back(record);
    cellTotal_ += n;
    widest_ = std::max(widest_, n);
    return true;
  }

  // The number of rows.
  std::size_t size() const noexcept { return rows_.size(); }
  // The cell count of the row with the most cells (0 without rows).
  std::size_t widest() const noexcept { return widest_; }
  // Whether it holds no row.
  bool empty() const noexcept { return rows_.empty(); }

  // A row read in place: its texts back to back and where each cell ends
  // among them.
  struct RowView {
    // The row's texts, back to back.
    const char* text = nullptr;
    // Where each cell ends in text: cell j is text[ends[j-1], ends[j]).
    const std::uint32_t* ends = nullptr;
    std::size_t count = 0;      // its cells
    std::size_t firstCell = 0;  // cellIndex of its first cell
    // The text of cell j; j < count.
    std::string_view cell(std::size_t j) const noexcept {
      const std::uint32_t begin = j == 0 ? 0 : ends[j - 1];
      return {text + begin, ends[j] - begin};
    }
    // The row as a list of its own texts.
    std::vector<std::string> texts() const {
      std::vector<std::string> out;
      out.reserve(count);
      for (std::size_t j = 0; j < count; ++j) out.emplace_back(cell(j));
      return out;
    }
  };
  // Row number row, read in place.
  RowView view(std::size_t row) const noexcept { return view(ref(row)); }

  // A row named by its record alone (one pointer, valid while the store
  // lives and keeps the row): for those that keep one per row.
  struct RowRef {
    // The row's record in the store.
    const std::uint32_t* record = nullptr;
  };
  // The record of row number row.
  RowRef ref(std::size_t row) const noexcept { return {rows_[row]}; }
  // The row a record names, read in place.
  static RowView view(RowRef row) noexcept {
    const Word* record = row.record;
    const std::size_t n = record[2];
    return {reinterpret_cast<const char*>(record + kHeaderWords + n), record + kHeaderWords, n,
            firstCell(record)};
  }

  // The number of cells of a row.
  std::size_t cellCount(std::size_t row) const noexcept { return rows_[row][2]; }
  // The text of cell j of a row; j < cellCount(row).
  std::string_view cell(std::size_t row, std::size_t j) const noexcept { return view(row).cell(j); }
  // Where cell j of a row stands among all the cells of the store, row after
  // row: an index for data kept beside the cells.
  std::size_t cellIndex(std::size_t row, std::size_t j) const noexcept {
    return firstCell(rows_[row]) + j;
  }
  // The number of cells of all the rows together.
  std::size_t cellTotal() const noexcept { return cellTotal_; }

  // A row as a list of its own texts.
  std::vector<std::string> line(std::size_t row) const { return view(row).texts(); }
  // Every row as such a list.
  std::vector<std::vector<std::string>> lines() const {
    std::vector<std::vector<std::string>> out;
    out.reserve(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) out.push_back(line(r));
    return out;
  }
  // Forgets every row and gives back the memory.
  void clear() noexcept { *this = RowStore(); }

 private:
  using Word = std::uint32_t;
  // A record: its first cell's index (two words), its cell count, the end of
  // each cell's text, then the texts.
  static constexpr std::size_t kHeaderWords = 3;
  static constexpr std::size_t kBlockWords = std::size_t{64} * 1024 / sizeof(Word);

  static std::size_t firstCell(const Word* record) noexcept {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(record[0]) |
                                    static_cast<std::uint64_t>(record[1]) << 32);
  }

  // words free words at the end of the last block, a new block when it has
  // fewer (a record larger than a block gets a block of its own size).
  Word* room(std::size_t words) {
    if (blocks_.empty() || blockFree_ < words) {
      const std::size_t size = std::max(words, kBlockWords);
      blocks_.push_back(newBlock(size));
      blockUsed_ = 0;
      blockFree_ = size;
    }
    Word* at = blocks_.back().get() + blockUsed_;
    blockUsed_ += words;
    blockFree_ -= words;
    return at;
  }

  // size words, their memory made present at once (prefault_internal.hpp):
  // a large table fills one fresh block after another.
  static std::unique_ptr<Word[]> newBlock(std::size_t size);

  std::vector<std::unique_ptr<Word[]>> blocks_;
  std::size_t blockUsed_ = 0;  // of the last block
  std::size_t blockFree_ = 0;
  std::vector<const Word*> rows_;  // each row's record
  std::size_t cellTotal_ = 0;
  std::size_t widest_ = 0;
};

}  // namespace valquin::table
