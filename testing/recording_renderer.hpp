#pragma once
// A renderer that draws nothing and keeps one line per call instead, so that a
// test reads what the render driver asked for in order: which call, for which
// section and place, and with which cells around it.
//
// A drawing call reads
//   <call> <section> <place> L<level> [F] [S] cur=<cells> [prev=<cells>] next=<cells>
//       [w=<widths> nw=<widths> [cmw=<keys>]]
// F: HasFooter, S: IsSubRow; <cells> is "-" for an empty map, else the cells in
// brackets. Detail::Full shows each cell as text|width[|align][|pad][|merged]
// and adds Previous and the widths; Detail::Texts keeps the texts alone, which
// is all a test of the sequence of lines needs. Start and Close are recorded
// as their bare names.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "table/types/renderer.hpp"

namespace valquin::testing {

class RecordingRenderer final : public table::Renderer {
 public:
  enum class Detail { Texts, Full };

  explicit RecordingRenderer(table::Rendition look, Detail detail = Detail::Full)
      : look_(std::move(look)), detail_(detail) {}

  table::Status Close() override {
    calls.emplace_back("Close");
    if (failClose) return std::unexpected(table::Error("disk full"));
    return {};
  }
  table::Rendition Config() const override { return look_; }
  void Footer(const std::vector<std::vector<std::string>>& lines,
              const table::Formatting& fm) override {
    checkTexts(lines.at(0), fm);
    calls.push_back(describe("Footer", fm));
  }
  void Header(const std::vector<std::vector<std::string>>& lines,
              const table::Formatting& fm) override {
    EXPECT_EQ(lines.size(), 1u);  // the driver hands one visual line a call
    checkTexts(lines.at(0), fm);
    calls.push_back(describe("Header", fm));
  }
  void Line(const table::Formatting& fm) override { calls.push_back(describe("Line", fm)); }
  void Logger(table::LoggerPtr) override {}
  void Row(const std::vector<std::string>& line, const table::Formatting& fm) override {
    checkTexts(line, fm);
    calls.push_back(describe("Row", fm));
  }
  table::Status Start(table::WriterPtr writer) override {
    calls.emplace_back("Start");
    started = std::move(writer);
    if (failStart) return std::unexpected(table::Error("no terminal"));
    return {};
  }

  // The drawing calls alone, without Start and Close.
  std::vector<std::string> drawn() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const std::string& c : calls)
      if (c != "Start" && c != "Close") out.push_back(c);
    return out;
  }

  // Each call's name alone ("Start", "Line", "Row", ...).
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const std::string& c : calls) out.push_back(c.substr(0, c.find(' ')));
    return out;
  }

  std::vector<std::string> calls;
  table::WriterPtr started;  // what Start was given
  bool failStart = false;    // Start fails with "no terminal"
  bool failClose = false;    // Close fails with "disk full"

 private:
  // The list argument and Current carry the same texts, one per column.
  static void checkTexts(const std::vector<std::string>& line, const table::Formatting& fm) {
    ASSERT_EQ(static_cast<int>(line.size()), fm.Row.Current.Len());
    for (std::size_t j = 0; j < line.size(); ++j)
      EXPECT_EQ(line[j], fm.Row.Current.Get(static_cast<int>(j)).Data);
  }

  std::string cells(const table::CellMap& m) const {
    if (m.Empty()) return "-";
    std::string s = "[";
    bool first = true;
    for (const auto& [j, c] : m) {
      if (!first) s += ",";
      first = false;
      s += c.Data;
      if (detail_ == Detail::Texts) continue;
      s += "|" + std::to_string(c.Width);
      if (!c.Align.empty()) s += "|" + c.Align;
      if (c.Padding.IsSet()) s += "|pad";
      if (c.Merge != table::MergeState{}) s += "|merged";
    }
    return s + "]";
  }

  static std::string widths(const table::WidthMap& m) {
    if (m.Empty()) return "-";
    std::string s;
    for (const auto& [j, w] : m) {
      if (!s.empty()) s += ",";
      s += std::to_string(w);
    }
    return s;
  }

  std::string describe(std::string_view call, const table::Formatting& fm) const {
    std::string s(call);
    s += " ";
    s += String(fm.Row.Position);
    s += " ";
    s += String(fm.Row.Location);
    s += " L" + std::to_string(static_cast<int>(fm.Level));
    if (fm.HasFooter) s += " F";
    if (fm.IsSubRow) s += " S";
    s += " cur=" + cells(fm.Row.Current);
    if (detail_ == Detail::Full) s += " prev=" + cells(fm.Row.Previous);
    s += " next=" + cells(fm.Row.Next);
    if (detail_ == Detail::Texts) return s;
    s += " w=" + widths(fm.Row.Widths) + " nw=" + widths(fm.NormalizedWidths);
    if (!fm.Row.ColMaxWidths.PerColumn.Empty()) {
      s += " cmw=";
      for (const auto& [k, v] : fm.Row.ColMaxWidths.PerColumn) s += std::to_string(k);
    }
    return s;
  }

  table::Rendition look_;
  Detail detail_;
};

}  // namespace valquin::testing
