#include "renderer/html.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/whole_text_internal.hpp"

namespace valquin::renderer {
namespace {

using table::Formatting;

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t br = lineBreakAt(text, i); br > 0) {
      out += "<br>";
      i += br;
      continue;
    }
    switch (text[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += text[i];
    }
    ++i;
  }
}

std::string_view alignment(std::string_view align) {
  if (align == table::AlignLeft) return "text-align:left";
  if (align == table::AlignCenter) return "text-align:center";
  if (align == table::AlignRight) return "text-align:right";
  return {};
}

// A caption's side: its own alignment, else its spot's (as a text caption).
std::string_view captionAlign(const table::Caption& c) {
  if (!c.Align.empty() && c.Align != table::AlignLeft && c.Align != table::AlignNone)
    return c.Align;
  return c.Spot == 1 || c.Spot == 4   ? table::AlignLeft
         : c.Spot == 3 || c.Spot == 6 ? table::AlignRight
                                      : table::AlignCenter;
}

enum class Section { None, Head, Body, Foot };

class HTML final : public table::Renderer {
 public:
  table::Status Close() override {
    enter(Section::None);
    ready_ += "</table>\n";
    write();
    return {};
  }
  table::Rendition Config() const override { return ownLayoutSettings(); }
  void Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    enter(Section::Foot);
    row(fm, false, "td");
    write();
  }
  void Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    enter(Section::Head);
    row(fm, false, "th scope=\"col\"");
    write();
  }
  void Line(const Formatting&) override {}
  void Logger(table::LoggerPtr) override {}
  void Row(const std::vector<std::string>&, const Formatting& fm) override {
    enter(Section::Body);
    row(fm, true, "td");
    write();
  }
  table::Status Start(table::WriterPtr writer) override {
    w_ = std::move(writer);
    section_ = Section::None;
    ready_ = "<table>\n";
    held_.clear();
    spans_.clear();
    holders_.clear();
    open_ = 0;
    write();
    return {};
  }
  bool Columns() const noexcept override { return false; }
  void Caption(const table::Caption& caption) override {
    const std::string_view text = cleanText(caption.Text, scratch_);
    if (text.empty()) return;
    ready_ += "<caption style=\"";
    if (caption.Spot >= 4) ready_ += "caption-side:bottom;";
    ready_ += alignment(captionAlign(caption));
    ready_ += "\">";
    appendEscaped(ready_, text);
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
        release();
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
  void row(const Formatting& fm, bool body, std::string_view tag) {
    const int n = lineColumns(fm);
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
      if (!shownColumn(fm, j)) continue;
      const table::CellContext* c = fm.Row.Current.Find(j);
      const table::MergeState merge = c != nullptr ? c->Merge : table::MergeState{};
      const table::MergeStateOption* above = coveredFromAbove(merge);
      if (body) {
        int& holder = holders_[static_cast<std::size_t>(j)];
        if (above != nullptr && holder >= 0) {
          ++spans_[static_cast<std::size_t>(holder)].rows;
          if (above->End) close(holder);
          continue;
        }
        close(holder);
      }
      if (j <= coveredUpTo) continue;
      out += '<';
      out += tag;
      const table::MergeStateOption& h = merge.Horizontal;
      if (h.Present && h.Start && h.Span > 1) {
        int columns = 0;
        for (int k = j; k < j + h.Span && k < n; ++k) columns += shownColumn(fm, k) ? 1 : 0;
        coveredUpTo = j + h.Span - 1;
        if (columns > 1) {
          out += " colspan=\"";
          out += std::to_string(columns);
          out += '"';
        }
      } else if (body && opensBlock(merge)) {
        holders_[static_cast<std::size_t>(j)] = static_cast<int>(spans_.size());
        spans_.push_back({out.size(), 1});
        ++open_;
      }
      if (c != nullptr) {
        if (const std::string_view style = alignment(c->Align); !style.empty()) {
          out += " style=\"";
          out += style;
          out += '"';
        }
      }
      out += '>';
      if (c != nullptr && above == nullptr && !coveredFromLeft(merge))
        appendEscaped(out, cleanText(c->Data, scratch_));
      out += "</";
      out += tag.substr(0, tag.find(' '));
      out += ">\n";
    }
    out += "</tr>\n";
    if (!holding && !spans_.empty()) {
      held_.assign(ready_, rowStart);
      ready_.resize(rowStart);
      for (Span& span : spans_) span.offset -= rowStart;
    }
    if (open_ == 0 && !spans_.empty()) release();
  }

  void close(int& holder) {
    if (holder < 0) return;
    holder = -1;
    --open_;
  }

  // Moves the held rows, their rowspans written in, to what is ready.
  void release() {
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
  std::string scratch_;
};

}  // namespace

table::RendererPtr NewHTML() { return std::make_shared<HTML>(); }

}  // namespace valquin::renderer
