#include "renderer/blueprint.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "renderer/blueprint_internal.hpp"
#include "renderer/junction_internal.hpp"
#include "width/escape_state.hpp"
#include "width/utf8.hpp"
#include "width/width.hpp"

namespace valquin::renderer {
namespace {

// Display width of a cell's part, and whether it adds up: width is additive
// over concatenation except where a part holds a control byte (a lone one
// counts 1, one inside a text 0) or an escape sequence that might join its
// neighbour; only then is an assembled cell measured again.
//
// Printable ASCII is one cell per byte under every width mode, and most
// cells are just that: they skip the shared cache (two locks per look-up).
struct Measure {
  int width;
  bool additive;
};
inline Measure measure(std::string_view text) {
  const std::size_t plain = width::PrintableAsciiPrefix(text);
  if (plain == text.size()) return {static_cast<int>(text.size()), true};
  // Past the prefix stands a control byte or a byte of a wider character.
  const bool control = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(plain), text.end(),
                                   width::IsControlByte);
  return {width::Width(text), !control};
}

using table::CellContext;
using table::Formatting;
using table::Position;
using table::State;

// Walks a sorted map in ascending key order, as a line walks its columns.
template <class Map>
class Cursor {
 public:
  explicit Cursor(const Map& map) : it_(map.begin()), end_(map.end()) {}
  // The value at key, or nullptr; keys must come in ascending order.
  const typename Map::value_type::second_type* at(int key) {
    while (it_ != end_ && it_->first < key) ++it_;
    return it_ != end_ && it_->first == key ? &it_->second : nullptr;
  }

 private:
  typename Map::const_iterator it_, end_;
};

// Case-insensitive (ASCII) search for "total".
bool mentionsTotal(std::string_view text) {
  constexpr std::string_view kWord = "total";
  if (text.size() < kWord.size()) return false;
  for (std::size_t i = 0; i + kWord.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < kWord.size()) {
      char ch = text[i + k];
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      if (ch != kWord[k]) break;
      ++k;
    }
    if (k == kWord.size()) return true;
  }
  return false;
}

// The number of columns of a line: the largest key of its widths plus one.
int columnCount(const table::WidthMap& widths) {
  if (widths.Empty()) return 0;
  return std::max(0, std::prev(widths.end())->first + 1);
}

CellAlign sectionDefault(Position p) {
  switch (p) {
    case Position::Header:
      return CellAlign::Center;
    case Position::Footer:
      return CellAlign::Right;
    case Position::Row:
      break;
  }
  return CellAlign::Left;
}

// Each glyph role of a rule measured at most once per line.
class GlyphWidths {
 public:
  explicit GlyphWidths(const Junction& j) : j_(j) { widths_.fill(-1); }
  int operator()(Glyph role) {
    int& w = widths_[static_cast<int>(role)];
    if (w < 0) w = width::Width(j_.Text(role));
    return w;
  }

 private:
  const Junction& j_;
  std::array<int, kGlyphCount> widths_;
};

// One segment of a rule: the glyph repeated to the target width, cut where a
// wide glyph would overshoot, topped up with spaces where it falls short.
void appendSegment(std::string& out, const Junction& j, Glyph role, int g, int target) {
  if (role == Glyph::None) {
    out.append(static_cast<std::size_t>(target), ' ');
    return;
  }
  const int unit = g == 0 ? 1 : g;
  int count = target / unit;
  if (count == 0 && target > 0) count = 1;
  const std::size_t start = out.size();
  for (int k = 0; k < count; ++k) j.Append(out, role);
  int produced = count * g;
  if (produced > target) {
    std::string cut = width::Truncate(std::string_view(out).substr(start), target);
    out.resize(start);
    out += cut;
    produced = width::Width(cut);
  } else if (produced < target) {
    const int more = (target - produced) / unit;
    for (int k = 0; k < more; ++k) j.Append(out, role);
    produced += more * g;
  }
  if (produced < target) out.append(static_cast<std::size_t>(target - produced), ' ');
}

// Writes unit times over at q and gives the end.
char* repeatInto(char* q, std::string_view unit, int times) {
  if (unit.size() == 1) {
    for (char* e = q + times; q != e; ++q) *q = unit[0];
    return q;
  }
  for (int k = 0; k < times; ++k) {
    std::memcpy(q, unit.data(), unit.size());
    q += unit.size();
  }
  return q;
}

char* copyInto(char* q, std::string_view text) {
  if (!text.empty()) std::memcpy(q, text.data(), text.size());
  return q + text.size();
}

// A cell's text, or the whole cell, cut to width: whole escape sequences
// only, and what the cut leaves in force (the attributes that Truncate
// resets, a link it does not) closed at its end, so that nothing after the
// cell is drawn coloured or linked.
std::string cutTo(std::string_view text, int width) {
  std::string cut = width::Truncate(text, width);
  if (cut.find('\x1b') == std::string::npos) return cut;
  width::EscapeState state;
  return width::SelfContainedLine(cut, state);
}

// Fill units of any width, a text that may need cutting, and a result
// measured where widths may not add up (a control byte, an escape sequence)
// or fill units overshoot.
[[gnu::noinline]] void writeAnyCell(std::string& out, std::string_view text, Measure mt,
                                    const CellShape& shape) {
  const int width = shape.width;
  const std::size_t start = out.size();
  const std::string_view padL = shape.padding != nullptr ? shape.padding->Left : std::string_view();
  const std::string_view padR =
      shape.padding != nullptr ? shape.padding->Right : std::string_view();
  const Measure ml = measure(padL);
  const Measure mr = measure(padR);
  const int l = ml.width;
  const int r = mr.width;
  std::string cut;
  if (shape.fit == Fit::Exact) {
    const int room = std::max(0, width - l - r);
    if (mt.width > room) {
      cut = cutTo(text, room);
      text = cut;
      mt = measure(text);
    }
  }
  const int t = mt.width;
  Placement p = place(shape.align, shape.odd, std::max(0, width - t), l, r);
  p.before = std::max(0, p.before);
  p.after = std::max(0, p.after);
  const std::string_view fillL = shape.padding == nullptr ? shape.fill : padL.empty() ? " " : padL;
  const std::string_view fillR = shape.padding == nullptr ? shape.fill : padR.empty() ? " " : padR;
  const std::string_view lead = p.lead != 0 ? padL : std::string_view();
  const std::string_view trail = p.trail != 0 ? padR : std::string_view();
  const std::size_t size = start + static_cast<std::size_t>(p.before) * fillL.size() + lead.size() +
                           text.size() + trail.size() +
                           static_cast<std::size_t>(p.after) * fillR.size();
  out.resize_and_overwrite(size, [&](char* q, std::size_t) {
    q = repeatInto(q + start, fillL, p.before);
    q = copyInto(q, lead);
    q = copyInto(q, text);
    q = copyInto(q, trail);
    repeatInto(q, fillR, p.after);
    return size;
  });
  if (shape.fit == Fit::Loose) return;

  const Measure mfl = measure(fillL);
  const Measure mfr = measure(fillR);
  const bool additive = mt.additive && ml.additive && mr.additive && mfl.additive && mfr.additive;
  int drawn = additive ? p.before * mfl.width + (p.lead != 0 ? l : 0) + t + (p.trail != 0 ? r : 0) +
                             p.after * mfr.width
                       : width::Width(std::string_view(out).substr(start));
  if (drawn > width) {
    std::string whole = cutTo(std::string_view(out).substr(start), width);
    out.resize(start);
    out += whole;
    drawn = width::Width(whole);
  }
  // A cut never splits a wide character, so it may come out one short.
  if (drawn < width) out.append(static_cast<std::size_t>(width - drawn), ' ');
}

}  // namespace

void writeCell(std::string& out, std::string_view text, int textWidth, const CellShape& shape) {
  const int width = shape.width;
  if (shape.fit == Fit::Exact && width < 1) return;
  const Measure mt = textWidth >= 0 ? Measure{textWidth, true} : measure(text);

  // The usual cell: paddings of at most one printable ASCII byte (mostly
  // " "), fill units of one, and a text whose width adds up and fits between
  // the paddings. Every part is then a known number of bytes and cells, no
  // count is below 0, nothing is cut, and the cell comes out exactly width
  // cells wide: written straight into the line, which grows once and is not
  // filled first. The operation sees single bytes only: texts held in memory
  // for it cost the usual cell a stall. (The size is returned as asked: g++
  // 12 may hand the operation the grown capacity as its length.)
  std::string_view padL, padR;
  char fillL = ' ';
  char fillR = ' ';
  bool usual = mt.additive;
  if (shape.padding != nullptr) {
    padL = shape.padding->Left;
    padR = shape.padding->Right;
    auto oneByteCell = [](std::string_view pad) {
      return pad.empty() || (pad.size() == 1 && width::IsPrintableAscii(pad[0]));
    };
    usual = usual && oneByteCell(padL) && oneByteCell(padR);
    if (usual && !padL.empty()) fillL = padL[0];
    if (usual && !padR.empty()) fillR = padR[0];
  } else {
    usual = usual && shape.fill.size() == 1 && width::IsPrintableAscii(shape.fill[0]);
    if (usual) fillL = fillR = shape.fill[0];
  }
  if (usual) {
    const int l = static_cast<int>(padL.size());
    const int r = static_cast<int>(padR.size());
    const int gap = width - mt.width;
    if (gap - l - r >= 0) {
      const Placement p = place(shape.align, shape.odd, gap, l, r);
      const int before = p.before;
      const int after = p.after;
      const bool lead = p.lead != 0 && l != 0;
      const bool trail = p.trail != 0 && r != 0;
      const char leadByte = lead ? padL[0] : ' ';
      const char trailByte = trail ? padR[0] : ' ';
      const char* const data = text.data();
      const std::size_t length = text.size();
      const std::size_t start = out.size();
      const std::size_t size = start + static_cast<std::size_t>(before) + (lead ? 1 : 0) + length +
                               (trail ? 1 : 0) + static_cast<std::size_t>(after);
      out.resize_and_overwrite(size, [&](char* q, std::size_t) {
        // Fills are a few bytes: a loop costs less than a call.
        q += start;
        for (char* e = q + before; q != e; ++q) *q = fillL;
        if (lead) *q++ = leadByte;
        if (length != 0) std::memcpy(q, data, length);
        q += length;
        if (trail) *q++ = trailByte;
        for (char* e = q + after; q != e; ++q) *q = fillR;
        return size;
      });
      return;
    }
  }
  writeAnyCell(out, text, mt, shape);
}

// ---- settings ----------------------------------------------------------------

table::Rendition defaultBlueprint() {
  table::Rendition r;
  r.Borders = {.Left = State::On,
               .Right = State::On,
               .Top = State::On,
               .Bottom = State::On,
               .Overwrite = false};
  r.Symbols = table::NewSymbols(2);
  r.Settings.Separators = {.ShowHeader = State::On,
                           .ShowFooter = State::On,
                           .BetweenRows = State::Off,
                           .BetweenColumns = State::On};
  r.Settings.Lines = {.ShowTop = State::On,
                      .ShowBottom = State::On,
                      .ShowHeaderLine = State::On,
                      .ShowFooterLine = State::On};
  r.Settings.CompactMode = State::Off;
  r.Streaming = true;
  return r;
}

namespace {

void takeIfSet(State& into, State from) {
  if (from != State::Unset) into = from;
}

// The defaults laid over by the caller's settings: a State only when set, the
// glyph set only when given; Overwrite and Streaming never.
table::Rendition mergeSettings(table::Rendition base, const table::Rendition& in) {
  takeIfSet(base.Borders.Left, in.Borders.Left);
  takeIfSet(base.Borders.Right, in.Borders.Right);
  takeIfSet(base.Borders.Top, in.Borders.Top);
  takeIfSet(base.Borders.Bottom, in.Borders.Bottom);
  if (in.Symbols) base.Symbols = in.Symbols;
  auto& s = base.Settings;
  const auto& t = in.Settings;
  takeIfSet(s.Separators.ShowHeader, t.Separators.ShowHeader);
  takeIfSet(s.Separators.ShowFooter, t.Separators.ShowFooter);
  takeIfSet(s.Separators.BetweenRows, t.Separators.BetweenRows);
  takeIfSet(s.Separators.BetweenColumns, t.Separators.BetweenColumns);
  takeIfSet(s.Lines.ShowTop, t.Lines.ShowTop);
  takeIfSet(s.Lines.ShowBottom, t.Lines.ShowBottom);
  takeIfSet(s.Lines.ShowHeaderLine, t.Lines.ShowHeaderLine);
  takeIfSet(s.Lines.ShowFooterLine, t.Lines.ShowFooterLine);
  takeIfSet(s.CompactMode, t.CompactMode);
  if (!in.BorderStyle.Empty()) base.BorderStyle = in.BorderStyle;
  if (!in.MergedBorderStyle.Empty()) base.MergedBorderStyle = in.MergedBorderStyle;
  return base;
}

}  // namespace

std::shared_ptr<Blueprint> NewBlueprint() {
  return std::make_shared<Blueprint>(defaultBlueprint());
}

std::shared_ptr<Blueprint> NewBlueprint(const table::Rendition& settings) {
  return std::make_shared<Blueprint>(mergeSettings(defaultBlueprint(), settings));
}

// ---- the renderer ---------------------------------------------------------------

Blueprint::Blueprint(table::Rendition config)
    : config_(std::move(config)), logger_(table::Logger::New("blueprint")) {
  // Drawing needs a glyph set; one made without any draws with the default.
  if (!config_.Symbols) config_.Symbols = table::NewSymbols(2);
  takeStyles();
}

void Blueprint::UseStyles(bool on) {
  styles_ = on;
  takeStyles();
}

void Blueprint::takeStyles() {
  color_ = styles_ ? config_.BorderStyle.Sequence() : std::string();
  mergedColor_ =
      styles_ && !config_.MergedBorderStyle.Empty() ? config_.MergedBorderStyle.Sequence() : color_;
  column_.clear();
  table::AppendStyled(column_, color_, config_.Symbols->Column());
}

table::Status Blueprint::Start(table::WriterPtr writer) {
  w_ = std::move(writer);
  if (logger_->Enabled()) logger_->Debug("start");
  return {};
}

table::Status Blueprint::Close() {
  if (logger_->Enabled()) logger_->Debug("close");
  return {};
}

table::Rendition Blueprint::Config() const { return config_; }

void Blueprint::Logger(table::LoggerPtr logger) {
  if (logger) logger_ = logger->Named("blueprint");
}

void Blueprint::Header(const std::vector<std::vector<std::string>>&, const Formatting& fm) {
  renderLine(fm);
}
void Blueprint::Row(const std::vector<std::string>&, const Formatting& fm) { renderLine(fm); }
void Blueprint::Footer(const std::vector<std::vector<std::string>>&, const Formatting& fm) {
  renderLine(fm);
}

void Blueprint::write() {
  if (w_) (void)w_->Write(line_);
}

namespace {

const table::Padding kNoPadding;

// A content line's cells as drawContent reads them, from a Formatting: a
// column may have no cell, and cells may be merged.
class FormattedCells {
 public:
  static constexpr bool kMerged = true;
  struct Cell {
    const CellContext* c;
    bool present() const { return c != nullptr; }
    const table::MergeState& merge() const { return c->Merge; }
    CellAlign align() const { return resolveAlign(c->Align); }
    const table::Padding& padding() const { return c->Padding; }
    std::string_view text() const { return c->Data; }
    int textWidth() const { return -1; }
  };

  explicit FormattedCells(const Formatting& fm) : fm_(fm), cells_(fm.Row.Current) {}
  Cell at(int i) { return {cells_.at(i)}; }
  // The body width of column k, for a horizontal block's span.
  int normalizedWidth(int k) const { return fm_.NormalizedWidths.Get(k); }
  // The text of the cell of column k, for the "total" rule.
  std::string_view textOf(int k) const { return fm_.Row.Current.Get(k).Data; }

 private:
  const Formatting& fm_;
  Cursor<table::CellMap> cells_;
};

// The same from a plain line: every column has a cell, none merged, its
// style from its section's maps, looked up only for the columns drawn.
class PlainCells {
 public:
  static constexpr bool kMerged = false;
  struct Cell {
    PlainCells* line;
    int i;
    static bool present() { return true; }
    CellAlign align() const {
      const table::Align* set = line->aligns_.at(i);
      return set != nullptr ? resolveAlign(*set) : CellAlign::Unset;
    }
    const table::Padding& padding() const {
      const table::Padding* pad = line->paddings_.at(i);
      return pad != nullptr ? *pad : kNoPadding;
    }
    std::string_view text() const { return cell().text; }
    int textWidth() const { return cell().text.empty() ? 0 : cell().width; }
    table::PlainCell cell() const {
      const auto k = static_cast<std::size_t>(i);
      return k < line->cells_.size() ? line->cells_[k] : table::PlainCell{};
    }
  };

  PlainCells(std::span<const table::PlainCell> cells,
             const table::Mapper<int, table::Align>& aligns,
             const table::Mapper<int, table::Padding>& paddings)
      : cells_(cells), aligns_(aligns), paddings_(paddings) {}
  Cell at(int i) { return {this, i}; }

 private:
  std::span<const table::PlainCell> cells_;
  Cursor<table::Mapper<int, table::Align>> aligns_;
  Cursor<table::Mapper<int, table::Padding>> paddings_;
};

// What a content line is drawn with besides its cells.
struct LineLook {
  std::string_view column;  // the column glyph, styled
  bool left, right, between;
  table::Logger& logger;
};

LineLook lookOf(const table::Rendition& settings, std::string_view column, table::Logger& logger) {
  return {.column = column,
          .left = settings.Borders.Left.Enabled(),
          .right = settings.Borders.Right.Enabled(),
          .between = settings.Settings.Separators.BetweenColumns.Enabled(),
          .logger = logger};
}

// Appends the column glyph to out.
[[gnu::always_inline]] inline void separate(std::string& out, std::string_view column) {
  out += column;
}

// Appends one content line, "\n" included, to out.
template <class Cells>
[[gnu::always_inline]] inline void drawContent(std::string& out, const LineLook& look, Cells cells,
                                               const table::WidthMap& widthMap, Position position) {
  const bool between = look.between;
  const int n = columnCount(widthMap);
  int sw = -1;  // measured only when a span needs it

  if (look.left) separate(out, look.column);
  bool drawnAny = false;
  Cursor widths(widthMap);
  for (int i = 0; i < n;) {
    const int* wp = widths.at(i);
    const int w = wp != nullptr ? *wp : 0;
    const typename Cells::Cell c = cells.at(i);
    bool starts = false;
    bool continues = false;
    int span = 1;
    int cellWidth = w;
    if constexpr (Cells::kMerged) {
      if (c.present()) {
        const table::MergeStateOption& h = c.merge().Horizontal;
        starts = h.Present && h.Start;
        continues = h.Present && !h.Start;
      }
    }
    if (w <= 0 && !starts) {  // hidden: no cell, no separator
      ++i;
      continue;
    }
    if constexpr (Cells::kMerged) {
      if (starts) {
        span = std::max(1, c.merge().Horizontal.Span);
        if (position == Position::Row) {
          // The block covers its visible columns and the separators between
          // them; hidden ones (width 0) are drawn nowhere else either.
          if (sw < 0) sw = between ? width::Width(look.column) : 0;
          cellWidth = 0;
          int shown = 0;
          for (int k = i; k < i + span && k < n; ++k) {
            const int nw = std::max(0, cells.normalizedWidth(k));
            if (nw == 0) continue;
            cellWidth += nw + (shown > 0 ? sw : 0);
            ++shown;
          }
        }
      }
      cellWidth = std::max(0, cellWidth);
      if (starts && cellWidth == 0 && w <= 0) {  // a block over hidden columns only
        ++i;
        continue;
      }
    }
    if (between && drawnAny && !continues) separate(out, look.column);

    if (!c.present()) {
      out.append(static_cast<std::size_t>(cellWidth), ' ');
    } else if (continues) {
      ++i;  // drawn by the cell that starts its block
      continue;
    } else {
      CellAlign align = c.align();
      std::string_view text = c.text();
      if constexpr (Cells::kMerged) {
        // A block merged after a cell reading "total" holds the sum of the
        // columns it spans: right-aligned like the figures it sums.
        if (align == CellAlign::None && starts &&
            (position == Position::Footer || (i > 0 && mentionsTotal(cells.textOf(i - 1)))))
          align = CellAlign::Right;
        const table::MergeState& m = c.merge();
        if ((m.Vertical.Present && !m.Vertical.Start) ||
            (m.Hierarchical.Present && !m.Hierarchical.Start))
          text = {};
      }
      if (align == CellAlign::Unset) {
        align = sectionDefault(position);
        if (look.logger.Enabled())
          look.logger.Debug("column " + std::to_string(i) + ": no alignment, using " +
                            std::string(alignName(align)));
      }
      writeCell(out, text, c.textWidth(), cellShape(cellWidth, align, c.padding()));
    }
    drawnAny = true;
    i += span;
  }
  if (look.right) separate(out, look.column);
  out += '\n';
}

}  // namespace

void Blueprint::renderLine(const Formatting& fm) {
  line_.clear();
  drawContent(line_, lookOf(config_, column_, *logger_), FormattedCells(fm), fm.Row.Widths,
              fm.Row.Position);
  write();
}

void Blueprint::PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                          const table::Mapper<int, table::Align>& aligns,
                          const table::Mapper<int, table::Padding>& paddings, Position position) {
  line_.clear();
  drawContent(line_, lookOf(config_, column_, *logger_), PlainCells(cells, aligns, paddings),
              widths, position);
  write();
}

void Blueprint::Line(const Formatting& fm) {
  line_.clear();
  const table::WidthMap& widths = fm.Row.Widths;
  const bool left = config_.Borders.Left.Enabled();
  const bool right = config_.Borders.Right.Enabled();
  const bool between = config_.Settings.Separators.BetweenColumns.Enabled();
  // One style for every glyph styles the rule as a whole: one sequence
  // for the line, not one per glyph.
  const bool whole = color_ == mergedColor_;
  Junction j(*config_.Symbols, fm, whole ? std::string_view() : color_,
             whole ? std::string_view() : mergedColor_, logger_);
  GlyphWidths gw(j);
  auto finish = [&] {
    if (whole && !color_.empty()) {
      std::string styled;
      table::AppendStyled(styled, color_, line_);
      line_.swap(styled);
    }
    line_ += '\n';
    write();
  };

  drawn_.clear();
  for (const auto& [col, w] : widths)
    if (w > 0) drawn_.push_back(col);

  // Nothing to draw between the borders: just the two ends, or no line at all.
  if (drawn_.empty()) {
    if (left) j.Append(line_, j.LeftRole());
    if (right) j.Append(line_, j.RightRole());
    if (line_.empty()) return;
    finish();
    return;
  }

  // The content lines' borders are the column glyph; the rule's ends may be
  // wider or narrower, and the outer segments absorb the difference.
  const int colW = gw(Glyph::Column);
  // A junction wider or narrower than the column glyph would shift every
  // column after it: fall back to narrower glyphs.
  auto appendJunction = [&](int c, int d) {
    const Glyph role = j.JunctionRole(c, d);
    if (gw(role) == colW) {
      j.Append(line_, role);
    } else if (gw(Glyph::Center) == colW) {
      j.AppendPlain(line_, Glyph::Center);
    } else {
      j.AppendPlain(line_, Glyph::Column);
    }
  };
  int leftW = 0;
  if (left) {
    const Glyph role = j.LeftRole();
    j.Append(line_, role);
    leftW = gw(role);
  }
  const std::size_t last = drawn_.size() - 1;
  Glyph rightRole = Glyph::None;
  for (std::size_t k = 0; k <= last; ++k) {
    const int c = drawn_[k];
    j.SetColumn(c);
    int target = widths.Get(c);
    if (k == 0 && left) target += colW - leftW;
    if (k == last && right) {
      rightRole = j.RightRole(c);
      target += colW - gw(rightRole);
    }
    const Glyph seg = j.SegmentRole();
    appendSegment(line_, j, seg, seg == Glyph::None ? 0 : gw(seg), std::max(0, target));

    if (between && k != last) appendJunction(c, drawn_[k + 1]);
  }
  if (right) j.Append(line_, rightRole);

  // A corner wider than the column glyph over a column too narrow to absorb
  // it leaves the rule wider than the content lines. Then draw it again with
  // each end cut to the column glyph's width, so that both stay aligned.
  int expected = (left ? colW : 0) + (right ? colW : 0);
  for (std::size_t k = 0; k <= last; ++k) expected += widths.Get(drawn_[k]);
  if (between) expected += colW * static_cast<int>(last);
  if (width::Width(line_) != expected) {
    line_.clear();
    auto appendFitted = [&](Glyph role) {
      std::string glyph;
      j.Append(glyph, role);
      std::string fitted = width::Truncate(glyph, colW);
      const int missing = colW - width::Width(fitted);
      if (missing > 0) fitted.append(static_cast<std::size_t>(missing), ' ');
      line_ += fitted;
    };
    j.SetColumn(drawn_[0]);
    if (left) appendFitted(j.LeftRole());
    for (std::size_t k = 0; k <= last; ++k) {
      const int c = drawn_[k];
      j.SetColumn(c);
      const Glyph seg = j.SegmentRole();
      appendSegment(line_, j, seg, seg == Glyph::None ? 0 : gw(seg), std::max(0, widths.Get(c)));
      if (between && k != last) appendJunction(c, drawn_[k + 1]);
    }
    if (right) appendFitted(rightRole);
  }
  finish();
}

namespace {

// The footer's bottom padding line with column as its column glyph.
std::string footerPaddingLine(std::string_view column, const table::Rendition& settings,
                              const Formatting& fm) {
  const bool between = settings.Settings.Separators.BetweenColumns.Enabled();
  const table::CellMap& cells = fm.Row.Current;
  const int n = cells.Empty() ? 0 : std::prev(cells.end())->first + 1;
  auto horizontal = [&cells](int i) -> table::MergeStateOption {
    const CellContext* c = cells.Find(i);
    return c != nullptr ? c->Merge.Horizontal : table::MergeStateOption{};
  };
  std::string line;
  if (settings.Borders.Left.Enabled()) line += column;
  bool drawnAny = false;
  for (int i = 0; i < n;) {
    const table::MergeStateOption h = horizontal(i);
    const int span = h.Present && h.Start ? std::max(h.Span, 1) : 1;
    if (h.Present && !h.Start) {  // drawn inside the block that covers it
      ++i;
      continue;
    }
    const int w = fm.Row.Widths.Get(i);
    if (w <= 0) {  // hidden, or a block over hidden columns only
      i += span;
      continue;
    }
    // A separator unless the column before belongs to a block that goes on
    // past it.
    const table::MergeStateOption before = horizontal(i - 1);
    if (between && drawnAny && !(before.Present && !before.End)) line += column;
    // The padding text repeated as often as it fits whole (at least once),
    // then cut or filled with spaces to the column.
    const CellContext* c = cells.Find(i);
    const std::string_view pad = c != nullptr ? std::string_view(c->Data) : std::string_view();
    const int times = std::max(w / std::max(width::Width(pad), 1), 1);
    std::string fill;
    for (int k = 0; k < times; ++k) fill += pad;
    writeCell(line, fill, -1, {.width = w});
    drawnAny = true;
    i += span;
  }
  if (settings.Borders.Right.Enabled()) line += column;
  line += '\n';
  return line;
}

}  // namespace

bool Blueprint::FooterPadding(const Formatting& fm) {
  line_ = footerPaddingLine(column_, config_, fm);
  write();
  return true;
}

std::string FooterPaddingLine(const table::Rendition& settings, const Formatting& fm) {
  std::string column;
  if (settings.Symbols)
    table::AppendStyled(column, settings.BorderStyle.Sequence(), settings.Symbols->Column());
  return footerPaddingLine(column, settings, fm);
}

// ---- text padding ---------------------------------------------------------------

namespace {

// text with pad repeated once per cell it falls short of width, placed as
// align says; an odd cell of centring room goes to the left.
std::string padText(std::string_view text, int textWidth, std::string_view pad, int width,
                    CellAlign align) {
  std::string out;
  writeCell(out, text, textWidth,
            {.width = width, .align = align, .odd = OddCell::Left, .fit = Fit::Loose, .fill = pad});
  return out;
}

}  // namespace

std::string PadRight(std::string_view text, std::string_view pad, int width) {
  return padText(text, -1, pad, width, CellAlign::Left);
}

std::string PadLeft(std::string_view text, std::string_view pad, int width) {
  return padText(text, -1, pad, width, CellAlign::Right);
}

std::string PadCenter(std::string_view text, std::string_view pad, int width) {
  return padText(text, -1, pad, width, CellAlign::Center);
}

std::string Pad(std::string_view text, std::string_view pad, int width, std::string_view align) {
  const int t = width::Width(text);
  if (t > width) return width::Truncate(text, width);
  return padText(text, t, pad, width, resolveAlign(align));
}

}  // namespace valquin::renderer
