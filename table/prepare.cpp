// Cell content preparation: one section line (a text per column) into visual
// lines — trimmed, tabs expanded, header-formatted, split at "\n", and each
// line word-wrapped, truncated with "…" or hard-broken with "↩" to the
// column's content width limit.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/format.hpp"
#include "table/render_internal.hpp"
#include "table/table_core.hpp"
#include "table/table_internal.hpp"
#include "table/text_internal.hpp"
#include "table/wrap/wrap.hpp"
#include "width/utf8.hpp"
#include "width/width.hpp"

namespace valquin::table {
namespace {

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kBreakMark = "↩";

// Printable ASCII throughout: one display cell a byte in every width mode.
bool printableAscii(std::string_view s) { return width::PrintableAsciiPrefix(s) == s.size(); }

// A C0 control or DEL: a text holding one is measured as a whole, in place.
bool hasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), width::IsControlByte);
}

const Padding& columnPadding(const CellConfig& cfg, std::size_t j) {
  const auto& perColumn = cfg.Padding.PerColumn;
  return j < perColumn.size() && perColumn[j].IsSet() ? perColumn[j] : cfg.Padding.Global;
}

// hardBreak in the width library's cluster modes: each piece is whole
// grapheme clusters and escape sequences, at most w cells wide with the mark
// unless its first cluster alone is wider.
void hardBreakClusters(std::string_view r, int w, std::vector<std::string>& out) {
  const int budget = std::max(w - width::Width(kBreakMark), 0);
  const std::vector<std::string_view> pieces = width::Graphemes(r);
  std::size_t next = 0;  // the first piece not yet taken
  std::size_t at = 0;    // where it starts in r
  while (width::Width(r.substr(at)) > w) {
    std::size_t end = at;
    int sum = 0;
    for (; next < pieces.size(); ++next) {
      const int cells = width::Width(pieces[next]);
      if (sum > 0 && sum + cells > budget) break;
      sum += cells;
      end += pieces[next].size();
      // The first cluster that takes room is taken even when it alone is
      // too wide, so that every piece moves on.
      if (sum > budget) {
        ++next;
        break;
      }
    }
    if (end == at) break;
    std::string piece(r.substr(at, end - at));
    piece += kBreakMark;
    out.push_back(std::move(piece));
    at = end;
  }
  if (width::Width(r.substr(at)) > 0) out.emplace_back(r.substr(at));
}

}  // namespace

// Each piece but the last ends in the break mark and is at most w cells wide
// unless its first character (in the cluster modes, its first cluster) alone
// is wider.
void hardBreak(std::string_view r, int w, std::vector<std::string>& out) {
  if (width::CurrentClusterMode() != width::ClusterMode::CodePoints) {
    hardBreakClusters(r, w, out);
    return;
  }
  const int mark = width::Width(kBreakMark);
  while (width::Width(r) > w) {
    const int budget = std::max(w - mark, 0);
    const int chars = text::charCount(r);
    int k = BreakPoint(r, budget);
    if (k < 1 || k > chars) {
      // Counted anew: the first character is always taken, even when it alone
      // exceeds the budget.
      k = chars;
      int sum = 0;
      std::size_t i = 0;
      for (int c = 0; c < chars; ++c) {
        const std::size_t len = text::charLen(r, i);
        sum += width::Width(r.substr(i, len));
        i += len;
        if (c == 0 && sum >= budget) {
          k = 1;
          break;
        }
        if (c > 0 && sum > budget) {
          k = c;
          break;
        }
      }
      if (k == 0 && !r.empty()) k = 1;
    }
    if (k < 1 || k > chars) break;
    const std::size_t cut = text::charOffset(r, k);
    std::string piece(r.substr(0, cut));
    piece += kBreakMark;
    out.push_back(std::move(piece));
    r.remove_prefix(cut);
  }
  if (width::Width(r) > 0) out.emplace_back(r);
}

namespace {

bool tooWide(std::string_view s, int room) {
  // A text never takes more cells than bytes once its tabs are expanded.
  return room > 0 && static_cast<int>(s.size()) > room && width::Width(s) > room;
}

// hardBreak into a room: a piece whose break mark does not fit beside its one
// character (a room of one cell, or two for a wide character) goes without
// the mark, which the renderer would cut off or a wrap move to a line of its
// own.
void breakInto(std::string_view text, int room, std::vector<std::string>& out) {
  const std::size_t from = out.size();
  hardBreak(text, room, out);
  for (std::size_t k = from; k < out.size(); ++k) {
    std::string& piece = out[k];
    if (piece.ends_with(kBreakMark) && tooWide(piece, room))
      piece.resize(piece.size() - kBreakMark.size());
  }
}

}  // namespace

void fitText(const std::string& text, int room, int mode, bool trimmingWrap, bool cutWords,
             std::vector<std::string>& out) {
  std::vector<std::string> pieces;
  switch (mode) {
    case kWrapNormal: {
      // A word with a piece wider than the room would widen every wrapped
      // line to that piece: such a word is broken first, its pieces wrapped
      // as words. The wrap cuts a word at its line-break opportunities
      // (between ideographs, after a hyphen) on its own: with cutWords only a
      // piece it cannot cut is broken.
      std::string words;
      std::vector<std::string> broken;
      std::string_view rest = text;
      while (!rest.empty()) {
        const std::size_t sp = rest.find(' ');
        const std::string_view word = rest.substr(0, sp);
        WrapResult cut;
        if (tooWide(word, room)) {
          if (cutWords) {
            cut = WrapString(word, room);
          } else {
            cut.lines.emplace_back(word);
            cut.limit = room + 1;
          }
        }
        if (cut.limit > room) {
          broken.clear();
          for (const auto& piece : cut.lines) {
            if (tooWide(piece, room)) {
              breakInto(piece, room, broken);
            } else {
              broken.push_back(piece);
            }
          }
          for (std::size_t k = 0; k < broken.size(); ++k)
            words.append(k > 0 ? " " : "").append(broken[k]);
        } else {
          words.append(word);
        }
        if (sp == std::string_view::npos) break;
        words.push_back(' ');
        rest.remove_prefix(sp + 1);
      }
      auto wrapped = trimmingWrap ? WrapString(words, room) : WrapStringWithSpaces(words, room);
      pieces = std::move(wrapped.lines);
      break;
    }
    case kWrapTruncate: {
      const int e = width::Width(kEllipsis);
      out.push_back(room < e ? width::Truncate(text, room)
                             : width::Truncate(text, room - e, kEllipsis));
      return;
    }
    default:
      pieces.push_back(text);
      break;
  }
  for (auto& p : pieces) {
    if (tooWide(p, room)) {
      breakInto(p, room, out);
    } else {
      out.push_back(std::move(p));
    }
  }
}

bool linesFit(const CellLines& lines, const std::vector<int>& rooms) {
  for (const auto& line : lines) {
    for (std::size_t j = 0; j < rooms.size() && j < line.size(); ++j) {
      if (tooWide(line[j], rooms[j])) return false;
    }
  }
  return true;
}

void fitLines(const Table& t, CellLines& lines, const std::vector<int>& rooms, const CellConfig& c,
              bool cutWords) {
  if (linesFit(lines, rooms)) return;
  const std::size_t n = rooms.size();
  const Config& cfg = t.GetConfig();
  const bool trimmingWrap = cfg.Behavior.TrimSpace.Enabled() && cfg.Behavior.TrimTab.Enabled();
  std::vector<std::vector<std::string>> columns(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (auto& line : lines) {
      if (line.size() < n) line.resize(n);
      std::string& s = line[j];
      if (tooWide(s, rooms[j])) {
        fitText(s, rooms[j], c.Formatting.AutoWrap, trimmingWrap, cutWords, columns[j]);
      } else {
        columns[j].push_back(std::move(s));
      }
    }
  }
  std::size_t height = 0;
  for (const auto& col : columns) height = std::max(height, col.size());
  lines.assign(height, CellLine(n));
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t m = 0; m < columns[j].size(); ++m) lines[m][j] = std::move(columns[j][m]);
  }
}

const std::vector<ContentPreparer::Column>& ContentPreparer::columnsFor(int n) {
  if (plannedFor_ == n) return columns_;
  plannedFor_ = n;
  const Config& c = table_.GetConfig();
  // A table width limit without fixed widths gives every column an equal share.
  const bool derived =
      c.MaxWidth > 0 && c.Widths.Global <= 0 && c.Widths.PerColumn.Empty() && n > 0;
  CellConfig local;
  if (derived) {
    local = cfg_;
    local.ColMaxWidths.Global = c.MaxWidth / n;
  }
  const CellConfig& use = derived ? local : cfg_;
  columns_.assign(static_cast<std::size_t>(n), Column{});
  for (int j = 0; j < n; ++j) {
    const Padding& pad = columnPadding(use, static_cast<std::size_t>(j));
    columns_[static_cast<std::size_t>(j)].limit = TableInternals::calculateContentMaxWidth(
        table_, j, width::Width(pad.Left), width::Width(pad.Right), false, use);
  }
  return columns_;
}

// True when preparing the cells would give back exactly the cells as one
// visual line: no trimming, tab, line break or formatting, and nothing over
// a limit. Most rows of most tables; they are then not copied at all.
bool ContentPreparer::unchanged(LineTexts cells, const std::vector<Column>& cols,
                                std::uint8_t* widths) const {
  if (cfg_.Formatting.AutoFormat.Enabled()) return false;
  const bool trimSpace = table_.GetConfig().Behavior.TrimSpace.Enabled();
  for (std::size_t j = 0; j < cells.size(); ++j) {
    const std::string_view cell = cells[j];
    const int limit = cols[j].limit;
    int w = -1;  // the cell's width, once known
    if (printableAscii(cell)) {
      // The usual cell, settled by the one pass: no tab, no line break, and
      // nothing to trim but a space at an end; one cell per byte.
      if (trimSpace && !cell.empty() && (cell.front() == ' ' || cell.back() == ' ')) return false;
      w = static_cast<int>(cell.size());
    } else {
      // One pass for both: cells are short, two searches cost two calls each.
      auto breaks = [](char ch) { return ch == '\t' || ch == '\n'; };
      if (std::any_of(cell.begin(), cell.end(), breaks)) return false;
      if (TableInternals::trim(table_, cell).size() != cell.size()) return false;
      if ((widths != nullptr || limit > 0) && !hasControl(cell)) w = width::Width(cell);
    }
    if (widths != nullptr)
      widths[j] = w >= 0 && w < kUnmeasured ? static_cast<std::uint8_t>(w) : kUnmeasured;
    if (limit <= 0) continue;
    switch (cfg_.Formatting.AutoWrap) {
      case kWrapNormal:
        return false;  // word wrap may respace even a line that fits
      case kWrapTruncate:
        if ((w >= 0 ? w : width::Width(cell)) > limit) return false;
        break;
      case kWrapBreak: {
        if (w < 0) w = width::Width(cell);
        if (w > limit || w == 0) return false;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool ContentPreparer::prepare(LineTexts cells, CellLines& out, std::uint8_t* widths) {
  const int n = static_cast<int>(cells.size());
  if (n == 0) {
    out.clear();
    return true;
  }
  const auto& cols = columnsFor(n);
  if (unchanged(cells, cols, widths)) return false;

  out.clear();
  const bool trimmingWrap = table_.GetConfig().Behavior.TrimSpace.Enabled() &&
                            table_.GetConfig().Behavior.TrimTab.Enabled();
  std::vector<std::string> pieces;
  for (int j = 0; j < n; ++j) {
    std::string cell(TableInternals::trim(table_, cells[static_cast<std::size_t>(j)]));
    if (cell.find('\t') != std::string::npos) {
      const std::string spaces(static_cast<std::size_t>(width::TabWidth()), ' ');
      std::string expanded;
      for (char ch : cell) {
        if (ch == '\t') {
          expanded += spaces;
        } else {
          expanded += ch;
        }
      }
      cell = std::move(expanded);
    }
    if (cfg_.Formatting.AutoFormat.Enabled()) cell = HeaderFormat(cell);

    const int w = cols[static_cast<std::size_t>(j)].limit;
    pieces.clear();
    std::string_view rest = cell;
    while (true) {
      const std::size_t nl = rest.find('\n');
      const std::string_view line = rest.substr(0, nl);
      if (w <= 0) {
        pieces.emplace_back(line);
      } else {
        switch (cfg_.Formatting.AutoWrap) {
          case kWrapNormal: {
            auto wrapped = trimmingWrap ? WrapString(line, w) : WrapStringWithSpaces(line, w);
            for (auto& l : wrapped.lines) pieces.push_back(std::move(l));
            break;
          }
          case kWrapTruncate: {
            if (width::Width(line) <= w) {
              pieces.emplace_back(line);
              break;
            }
            const int e = width::Width(kEllipsis);
            pieces.push_back(w < e ? width::Truncate(line, w)
                                   : width::Truncate(line, w - e, kEllipsis));
            break;
          }
          case kWrapBreak:
            hardBreak(line, w, pieces);
            break;
          default:
            pieces.emplace_back(line);
            break;
        }
      }
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }

    while (out.size() < pieces.size()) out.emplace_back(static_cast<std::size_t>(n));
    for (std::size_t m = 0; m < pieces.size(); ++m)
      out[m][static_cast<std::size_t>(j)] = std::move(pieces[m]);
  }
  return true;
}

bool prepareWhole(const Table& t, LineTexts cells, const CellConfig& cfg, CellLine& out) {
  const bool format = cfg.Formatting.AutoFormat.Enabled();
  const std::size_t n = cells.size();
  std::size_t j = 0;
  if (!format) {
    while (j < n && TableInternals::trim(t, cells[j]).size() == cells[j].size()) ++j;
    if (j == n) return false;
  }
  out.assign(n, std::string());
  for (std::size_t k = 0; k < n; ++k) {
    const std::string_view cell = TableInternals::trim(t, cells[k]);
    out[k] = format ? HeaderFormat(cell) : std::string(cell);
  }
  return true;
}

CellLines prepareWholeSection(const Table& t, const CellLine& cells, const CellConfig& cfg) {
  if (cells.empty()) return {};
  CellLine line;
  if (!prepareWhole(t, cells, cfg, line)) line = cells;
  return CellLines{std::move(line)};
}

CellLines Table::prepareContent(const CellLine& cells, const CellConfig& cfg) const {
  ContentPreparer preparer(*this, cfg);
  CellLines out;
  if (!preparer.prepare(cells, out)) out.assign(1, cells);
  return out;
}

int Table::calculateContentMaxWidth(int colIdx, int padLeftWidth, int padRightWidth,
                                    bool isStreaming, const CellConfig& cfg) const {
  int total = 0;
  if (isStreaming) {
    total = std::max(streamWidths_.Get(colIdx), 0);
    if (total == 0) return 0;
  } else if (config_.Widths.Global >= 1 || !config_.Widths.PerColumn.Empty()) {
    const int fixed = config_.Widths.PerColumn.Get(colIdx);
    total = fixed > 0 ? fixed : std::max(config_.Widths.Global, 0);
  }
  if (total == 0) {
    if (const int own = cfg.ColMaxWidths.PerColumn.Get(colIdx); own > 0) {
      total = own;
    } else if (cfg.ColMaxWidths.Global > 0) {
      total = cfg.ColMaxWidths.Global;
    } else if (config_.MaxWidth > 0 && cfg.Formatting.AutoWrap != kWrapNone) {
      total = config_.MaxWidth;
    }
  }
  // A total that the padding fills completely leaves the content unconstrained.
  return std::max(total - padLeftWidth - padRightWidth, 0);
}

}  // namespace valquin::table
