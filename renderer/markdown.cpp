#include "renderer/markdown.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/whole_text_internal.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::renderer {
namespace {

using table::Formatting;

// Inline markup of GitHub-flavoured Markdown and of the HTML it admits: a
// backslash before any of them reads as the character itself. Line breaks
// too, which become <br>.
constexpr ByteSet kSpecial = byteSet("\\`*_[]<>&|~$\r\n");

// Appends text (clean, trimmed) escaped for a table cell or a paragraph.
void appendEscaped(std::string& out, std::string_view text) {
  appendReplaced(out, text, kSpecial, [](std::string& to, std::string_view t, std::size_t i) {
    if (const std::size_t br = lineBreakAt(t, i); br > 0) {
      to += "<br>";
      return br;
    }
    to += '\\';
    to += t[i];
    return std::size_t{1};
  });
}

std::string_view delimiter(std::string_view align) {
  if (align == table::AlignLeft) return ":--";
  if (align == table::AlignCenter) return ":-:";
  if (align == table::AlignRight) return "--:";
  return "---";
}

// The caption as a paragraph of its own: escaped as a cell, and its start
// kept from opening a block (a heading, a list, a quote, a rule).
std::string paragraph(std::string_view text) {
  std::string scratch;
  const std::string_view clean = trimSpace(cleanText(text, scratch));
  std::string out;
  if (clean.empty()) return out;
  // A byte order mark that opens the document is dropped by the readers
  // (and the block start after it read as one): a character reference keeps it.
  if (constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
      clean.starts_with(kByteOrderMark)) {
    out += "&#xFEFF;";
    appendEscaped(out, clean.substr(kByteOrderMark.size()));
    return out;
  }
  std::size_t digits = 0;
  while (digits < clean.size() && digits < 10 && clean[digits] >= '0' && clean[digits] <= '9')
    ++digits;
  // The markup characters among them are escaped anyway.
  if (std::string_view("#-+=").find(clean.front()) != std::string_view::npos) {
    out += '\\';
  } else if (digits > 0 && digits < 10 && digits < clean.size() &&
             (clean[digits] == '.' || clean[digits] == ')')) {
    // "1. " and "1) " open an ordered list.
    appendEscaped(out, clean.substr(0, digits));
    out += '\\';
    appendEscaped(out, clean.substr(digits));
    return out;
  }
  appendEscaped(out, clean);
  return out;
}

class Markdown final : public table::Renderer, public table::PlainLineDrawer {
 public:
  table::Status Close() override {
    if (!below_.empty()) {
      if (started_) line_ += '\n';
      line_ += below_;
      line_ += '\n';
      below_.clear();
    }
    write();
    return {};
  }
  table::Rendition Config() const override { return ownLayoutSettings(); }
  void Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    row(LineView(fm));
  }
  void Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) override {
    if (started_) {
      row(LineView(fm));
      return;
    }
    start(LineView(fm), true);
  }
  void Line(const Formatting&) override {}
  void Logger(table::LoggerPtr) override {}
  void Row(const std::vector<std::string>&, const Formatting& fm) override { row(LineView(fm)); }
  table::PlainLineDrawer* PlainLines() noexcept override { return this; }
  void PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                 const table::Mapper<int, table::Align>& aligns,
                 const table::Mapper<int, table::Padding>&, table::Position) override {
    row(LineView(cells, widths, aligns));
  }
  table::Status Start(table::WriterPtr writer) override {
    w_ = std::move(writer);
    started_ = false;
    columns_.clear();
    below_.clear();
    line_.clear();
    return {};
  }
  bool Columns() const noexcept override { return false; }
  void Caption(const table::Caption& caption) override {
    std::string text = paragraph(caption.Text);
    if (text.empty()) return;
    if (caption.Spot <= 3) {
      line_ += text;
      line_ += "\n\n";
      write();
    } else {
      below_ = std::move(text);
    }
  }

 private:
  // The header row (the line's texts, or empty cells) and the delimiter row.
  void start(const LineView& line, bool header) {
    started_ = true;
    for (int j = 0; j < line.columns(); ++j)
      if (line.shown(j)) columns_.push_back(j);
    if (columns_.empty()) return;
    if (header) {
      cells(line);
    } else {
      for (std::size_t k = 0; k < columns_.size(); ++k) line_ += "|  ";
      line_ += "|\n";
    }
    for (const int j : columns_) {
      line_ += "| ";
      line_ += delimiter(line.bodyAlign(j));
      line_ += ' ';
    }
    line_ += "|\n";
    write();
  }

  void row(const LineView& line) {
    if (!started_) start(line, false);
    if (columns_.empty()) return;
    cells(line);
    write();
  }

  // One line of cells: a merged block's text in its first cell only.
  void cells(const LineView& line) {
    for (const int j : columns_) {
      line_ += "| ";
      const table::MergeState merge = line.merge(j);
      if (!coveredFromAbove(merge) && !coveredFromLeft(merge)) appendCell(line.text(j));
      line_ += ' ';
    }
    line_ += "|\n";
  }

  // A cell's text, cleaned, trimmed and escaped. Printable ASCII, the usual
  // text, has nothing to clean and no white space but spaces.
  void appendCell(std::string_view text) {
    if (width::PrintableAsciiPrefix(text) == text.size()) {
      const std::size_t b = text.find_first_not_of(' ');
      if (b == std::string_view::npos) return;
      appendEscaped(line_, text.substr(b, text.find_last_not_of(' ') - b + 1));
      return;
    }
    appendEscaped(line_, trimSpace(cleanText(text, scratch_)));
  }

  void write() {
    if (w_ && !line_.empty()) (void)w_->Write(line_);
    line_.clear();
  }

  table::WriterPtr w_;
  bool started_ = false;      // the header and delimiter rows are written
  std::vector<int> columns_;  // the columns drawn, fixed by the first line
  std::string below_;         // the caption paragraph that follows the table
  std::string line_;          // reused: one allocation for the whole render
  std::string scratch_;
};

}  // namespace

table::RendererPtr NewMarkdown() { return std::make_shared<Markdown>(); }

}  // namespace valquin::renderer
