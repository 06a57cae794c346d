#pragma once
// RowStore: the texts of a table's appended rows, kept compactly until a
// render prepares them.
//
// A row of seven short cells kept as seven std::string takes some 250 bytes
// (the strings and their list) for 50 or so bytes of text, five times what it
// prints; a large table then holds several times its output. Here every text
// sits in one shared buffer, and a row costs its bytes, four bytes a cell and
// sixteen bytes of bookkeeping.
//
//   RowStore rows;
//   rows.add(std::vector<std::string>{"USD", "7.25"});
//   rows.cell(0, 1) == "7.25"; rows.cellCount(0) == 2; rows.line(0) == {"USD", "7.25"}

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::table {

class RowStore {
 public:
  // Keeps a copy of the texts as the next row. False, keeping nothing, for a
  // row whose texts together exceed 4 GiB (cell ends are kept in 32 bits).
  bool add(const std::vector<std::string>& cells) {
    std::size_t bytes = 0;
    for (const auto& cell : cells) bytes += cell.size();
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
    const std::size_t start = text_.size();
    rows_.push_back(Row{start, cellEnds_.size()});
    std::uint32_t end = 0;
    for (const auto& cell : cells) {
      text_ += cell;
      end += static_cast<std::uint32_t>(cell.size());
      cellEnds_.push_back(end);
    }
    return true;
  }

  std::size_t size() const noexcept { return rows_.size(); }
  bool empty() const noexcept { return rows_.empty(); }

  std::size_t cellCount(std::size_t row) const noexcept {
    const std::size_t next = row + 1 < rows_.size() ? rows_[row + 1].firstCell : cellEnds_.size();
    return next - rows_[row].firstCell;
  }
  // The text of cell j of a row; j < cellCount(row).
  std::string_view cell(std::size_t row, std::size_t j) const noexcept {
    const Row& r = rows_[row];
    const std::uint32_t begin = j == 0 ? 0 : cellEnds_[r.firstCell + j - 1];
    return std::string_view(text_).substr(r.text + begin, cellEnds_[r.firstCell + j] - begin);
  }
  // Where cell j of a row stands among all the cells of the store, row after
  // row: an index for data kept beside the cells.
  std::size_t cellIndex(std::size_t row, std::size_t j) const noexcept {
    return rows_[row].firstCell + j;
  }
  std::size_t cellTotal() const noexcept { return cellEnds_.size(); }
  // A row read in place: its texts back to back and where each cell ends
  // among them. Valid until the next add.
  struct RowView {
    const char* text = nullptr;
    const std::uint32_t* ends = nullptr;
    std::size_t count = 0;      // its cells
    std::size_t firstCell = 0;  // cellIndex of its first cell
    std::string_view cell(std::size_t j) const noexcept {
      const std::uint32_t begin = j == 0 ? 0 : ends[j - 1];
      return {text + begin, ends[j] - begin};
    }
  };
  RowView view(std::size_t row) const noexcept {
    const Row& r = rows_[row];
    return {text_.data() + r.text, cellEnds_.data() + r.firstCell, cellCount(row), r.firstCell};
  }
  // A row as a list of its own texts.
  std::vector<std::string> line(std::size_t row) const {
    std::vector<std::string> out;
    const std::size_t n = cellCount(row);
    out.reserve(n);
    for (std::size_t j = 0; j < n; ++j) out.emplace_back(cell(row, j));
    return out;
  }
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
  struct Row {
    std::size_t text;       // where its texts start in text_
    std::size_t firstCell;  // where its cell ends start in cellEnds_
  };
  std::string text_;                     // every text of every row, back to back
  std::vector<std::uint32_t> cellEnds_;  // each cell's end, counted from its row's start
  std::vector<Row> rows_;
};

}  // namespace valquin::table
