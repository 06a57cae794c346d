#include "renderer/html.hpp"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/whole_text_internal.hpp"

namespace valquin::renderer {
namespace {

using table::Formatting;

// The characters HTML reads as markup, and line breaks.
constexpr ByteSet kSpecial = byteSet("&<>\"'\r\n");

// Appends text cleaned (cleanText) and escaped.
void appendEscaped(std::string& out, std::string_view text) {
  appendCleaned(out, text, kSpecial, [](std::string& to, std::string_view t, std::size_t i) {
    switch (t[i]) {
      case '&':
        to += "&amp;";
        return std::size_t{1};
      case '<':
        to += "&lt;";
        return std::size_t{1};
      case '>':
        to += "&gt;";
        return std::size_t{1};
      case '"':
        to += "&quot;";
        return std::size_t{1};
      case '\'':
        to += "&#39;";
        return std::size_t{1};
      default: {
        to += "<br>";
        if (t[i] == '\n') return std::size_t{1};
        // "\r", what cleaning removes, then "\n": one break, as in the cleaned text.
        std::size_t j = i + 1;
        bool replaced = false;
        while (j < t.size() && t[j] != '\n') {
          const std::size_t gone = unclean(t, j, replaced);
          if (gone == 0 || replaced) break;
          j += gone;
        }
        return j < t.size() && t[j] == '\n' ? j + 1 - i : std::size_t{1};
      }
    }
  });
}

// The alignments a style states: none, left, center, right.
int alignIndex(std::string_view align) {
  if (align == table::AlignLeft) return 1;
  if (align == table::AlignCenter) return 2;
  if (align == table::AlignRight) return 3;
  return 0;
}

constexpr std::array<std::string_view, 4> kAlignments = {"", "text-align:left", "text-align:center",
                                                         "text-align:right"};
constexpr std::array<std::string_view, 4> kStyles = {"", " style=\"text-align:left\"",
                                                     " style=\"text-align:center\"",
                                                     " style=\"text-align:right\""};

// A cell element: its whole opening tag for each alignment, for a cell with
// no span, else the start of the tag; then its end tag.
struct Element {
  std::array<std::string_view, 4> opened;
  std::string_view open;
  std::string_view close;
};
constexpr Element kHeaderCell = {
    {"<th scope=\"col\">", "<th scope=\"col\" style=\"text-align:left\">",
     "<th scope=\"col\" style=\"text-align:center\">",
     "<th scope=\"col\" style=\"text-align:right\">"},
    "<th scope=\"col\"",
    "</th>\n"};
constexpr Element kCell = {{"<td>", "<td style=\"text-align:left\">",
                            "<td style=\"text-align:center\">", "<td style=\"text-align:right\">"},
                           "<td",
                           "</td>\n"};

// A caption's side: its own alignment, else its spot's (as a text caption).
std::string_view captionAlign(const table::Caption& c) {
  if (!c.Align.empty() && c.Align != table::AlignLeft && c.Align != table::AlignNone)
    return c.Align;
  return c.Spot == 1 || c.Spot == 4   ? table::AlignLeft
         : c.Spot == 3 || c.Spot == 6 ? table::AlignRight
                                      : table::AlignCenter;
}

enum class Section { None, Head, Body, Foot };

class HTML final : public table::Renderer, public table::PlainLineDrawer {
 public:
  table::Status Close() override {
    enter(Section::None);
    ready_ += "</table>\n";
    write();
    return {};
  }
  table::Rendition Config() const override { return ownLayoutSettings(); }
  void Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    line(LineView(fm), table::Position::Footer);
  }
  void Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    line(LineView(fm), table::Position::Header);
  }
  void Line(const Formatting&) override {}
  void Logger(table::LoggerPtr) override {}
  void Row(const std::vector<std::string>&, const Formatting& fm) override {
    line(LineView(fm), table::Position::Row);
  }
  table::PlainLineDrawer* PlainLines() noexcept override { return this; }
  void PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                 const table::Mapper<int, table::Align>& aligns,
                 const table::Mapper<int, table::Padding>&, table::Position position) override {
    line(LineView(cells, widths, aligns), position);
  }
  table::Status Start(table::WriterPtr writer) override {
    w_ = std::move(writer);
    section_ = Section::None;
    ready_ = "<table>\n";
    held_.clear();
    spans_.clear();
    holders_.clear();
    open_ = 0;
    plainAligns_ = nullptr;
    write();
    return {};
  }
  bool Columns() const noexcept override { return false; }
  void Caption(const table::Caption& caption) override {
    if (cleanText(caption.Text, scratch_).empty()) return;
    ready_ += "<caption style=\"";
    if (caption.Spot >= 4) ready_ += "caption-side:bottom;";
    ready_ += kAlignments[static_cast<std::size_t>(alignIndex(captionAlign(caption)))];
    ready_ += "\">";
    appendEscaped(ready_, caption.Text);
    ready_ += "</caption>\n";
    write();
  }

 private:
  // A rowspan still to be written into the held rows, at offset. The held
  // rows and their spans are both empty, or both not.
  struct Span {
    std::size_t offset = 0;
    int rows = 1;
  };

  void line(const LineView& view, table::Position position) {
    switch (position) {
      case table::Position::Header:
        enter(Section::Head);
        row(view, false, kHeaderCell);
        break;
      case table::Position::Row:
        enter(Section::Body);
        row(view, true, kCell);
        break;
      case table::Position::Footer:
        enter(Section::Foot);
        row(view, false, kCell);
        break;
    }
    write();
  }

  // Closes the section under way and opens s (None: closes only).
  void enter(Section s) {
    if (s == section_) return;
    switch (section_) {
      case Section::Head:
        ready_ += "</thead>\n";
        break;
      case Section::Body:
        for (int& h : holders_) h = -1;
        open_ = 0;
        releaseHeld();
        ready_ += "</tbody>\n";
        break;
      case Section::Foot:
        ready_ += "</tfoot>\n";
        break;
      case Section::None:
        break;
    }
    section_ = s;
    switch (s) {
      case Section::Head:
        ready_ += "<thead>\n";
        break;
      case Section::Body:
        ready_ += "<tbody>\n";
        break;
      case Section::Foot:
        ready_ += "<tfoot>\n";
        break;
      case Section::None:
        break;
    }
  }

  // One table row. In the body a cell covered from above lengthens the
  // rowspan of the cell that opened its block; the row is held while any
  // such block may still grow.
  void row(const LineView& view, bool body, const Element& cell) {
    const int n = view.columns();
    if (view.plain() && spans_.empty()) {
      plainRow(view, cell);
      return;
    }
    // Rows are held only behind an open block; the others go straight to
    // what is ready, and a row that opens a block moves to the held ones.
    const bool holding = !spans_.empty();
    std::string& out = holding ? held_ : ready_;
    const std::size_t rowStart = out.size();
    if (body && static_cast<int>(holders_.size()) < n)
      holders_.resize(static_cast<std::size_t>(n), -1);
    out += "<tr>\n";
    int coveredUpTo = -1;  // the last column of a colspan drawn in this row
    for (int j = 0; j < n; ++j) {
      if (!view.shown(j)) continue;
      const table::MergeState merge = view.merge(j);
      const table::MergeStateOption* above = coveredFromAbove(merge);
      if (body) {
        int& holder = holders_[static_cast<std::size_t>(j)];
        if (above != nullptr && holder >= 0) {
          ++spans_[static_cast<std::size_t>(holder)].rows;
          if (above->End) closeBlock(holder);
          continue;
        }
        closeBlock(holder);
      }
      if (j <= coveredUpTo) continue;
      const auto a = static_cast<std::size_t>(alignIndex(view.align(j)));
      const table::MergeStateOption& h = merge.Horizontal;
      if (h.Present && h.Start && h.Span > 1) {
        out += cell.open;
        int columns = 0;
        for (int k = j; k < j + h.Span && k < n; ++k) columns += view.shown(k) ? 1 : 0;
        coveredUpTo = j + h.Span - 1;
        if (columns > 1) {
          out += " colspan=\"";
          out += std::to_string(columns);
          out += '"';
        }
        out += kStyles[a];
        out += '>';
      } else if (body && opensBlock(merge)) {
        out += cell.open;
        holders_[static_cast<std::size_t>(j)] = static_cast<int>(spans_.size());
        spans_.push_back({out.size(), 1});
        ++open_;
        out += kStyles[a];
        out += '>';
      } else {
        out += cell.opened[a];
      }
      if (above == nullptr && !coveredFromLeft(merge)) appendEscaped(out, view.text(j));
      out += cell.close;
    }
    out += "</tr>\n";
    if (!holding && !spans_.empty()) {
      held_.assign(ready_, rowStart);
      ready_.resize(rowStart);
      for (Span& span : spans_) span.offset -= rowStart;
    }
    if (open_ == 0 && !spans_.empty()) releaseHeld();
  }

  // A row of no merged cell behind no open block: the usual one, drawn
  // straight, its columns' alignments (the body's) looked up once a render.
  void plainRow(const LineView& view, const Element& cell) {
    const int n = view.columns();
    if (view.aligns() != plainAligns_ || static_cast<int>(plainStyles_.size()) != n) {
      plainAligns_ = view.aligns();
      plainStyles_.clear();
      for (int j = 0; j < n; ++j)
        plainStyles_.push_back(view.shown(j) ? alignIndex(view.align(j)) : -1);
    }
    ready_ += "<tr>\n";
    for (int j = 0; j < n; ++j) {
      const int a = plainStyles_[static_cast<std::size_t>(j)];
      if (a < 0) continue;
      ready_ += cell.opened[static_cast<std::size_t>(a)];
      appendEscaped(ready_, view.text(j));
      ready_ += cell.close;
    }
    ready_ += "</tr>\n";
  }

  void closeBlock(int& holder) {
    if (holder < 0) return;
    holder = -1;
    --open_;
  }

  // Moves the held rows, their rowspans written in, to what is ready.
  void releaseHeld() {
    std::size_t from = 0;
    for (const Span& s : spans_) {
      ready_.append(held_, from, s.offset - from);
      from = s.offset;
      if (s.rows > 1) {
        ready_ += " rowspan=\"";
        ready_ += std::to_string(s.rows);
        ready_ += '"';
      }
    }
    ready_.append(held_, from);
    held_.clear();
    spans_.clear();
  }

  void write() {
    if (w_ && !ready_.empty()) (void)w_->Write(ready_);
    ready_.clear();
  }

  table::WriterPtr w_;
  Section section_ = Section::None;
  std::string ready_;         // complete lines, written at the end of each call
  std::string held_;          // body rows waiting for their blocks to close
  std::vector<Span> spans_;   // the rowspans of the held rows, in order
  std::vector<int> holders_;  // per column: the open block's span, or -1
  int open_ = 0;              // blocks that may still grow
  // The alignments of the plain rows of this render, and each column's
  // alignment index (-1: hidden).
  const table::Mapper<int, table::Align>* plainAligns_ = nullptr;
  std::vector<int> plainStyles_;
  std::string scratch_;
};

}  // namespace

table::RendererPtr NewHTML() { return std::make_shared<HTML>(); }

}  // namespace valquin::renderer
