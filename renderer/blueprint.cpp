#include "renderer/blueprint.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "renderer/blueprint_internal.hpp"
#include "renderer/junction_internal.hpp"
#include "width/escape_state.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"

namespace valquin::renderer {
namespace {

using table::CellContext;
using table::Formatting;
using table::Position;
using table::State;

constexpr std::string_view kBlank = " ";

// Display width of a cell's text or padding, and whether it adds up: width is
// additive over concatenation except where a part holds a control byte (a lone
// one counts 1, one inside a text 0) or an escape sequence that might join its
// neighbour; only then is an assembled cell measured again.
//
// Printable ASCII is one cell per byte under every width mode, and most cells
// are just that: they skip the shared cache (two locks per look-up).
struct Measure {
  int width;
  bool additive;
};
inline Measure measure(std::string_view text) {
  // The usual padding, " ", and the usual cell: printable ASCII throughout,
  // one test per byte.
  const std::size_t plain = width::PrintableAsciiPrefix(text);
  if (plain == text.size()) return {static_cast<int>(text.size()), true};
  // Past the prefix stands a control byte or a byte of a wider character.
  const bool control = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(plain), text.end(),
                                   width::IsControlByte);
  return {width::Width(text), !control};
}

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

void repeat(std::string& out, std::string_view unit, int times) {
  if (times <= 0) return;
  if (unit.size() == 1) {
    out.append(static_cast<std::size_t>(times), unit[0]);
    return;
  }
  for (int k = 0; k < times; ++k) out += unit;
}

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

std::string_view sectionDefault(Position p) {
  switch (p) {
    case Position::Header:
      return table::AlignCenter;
    case Position::Footer:
      return table::AlignRight;
    case Position::Row:
      break;
  }
  return table::AlignLeft;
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

// Where the parts of a cell go: before fill units, the left padding when
// lead is 1, the text, the right padding when trail is 1, after fill units.
// gap is the cell's width less the text's, l and r the paddings' widths. A
// count below 0 (a text and paddings wider than the cell) means none. (The
// flags are ints: as bools they cost the usual cell byte moves.)
struct Placement {
  int before = 0;
  int after = 0;
  int lead = 1;
  int trail = 1;
};
[[gnu::always_inline]] inline Placement place(std::string_view align, int gap, int l, int r) {
  Placement p;
  if (align == table::AlignRight) {
    p.before = gap - r;
    p.lead = 0;
  } else if (align == table::AlignCenter) {
    // An odd cell goes to the right.
    p.before = (gap - l - r) / 2;
    p.after = gap - l - r - p.before;
  } else {
    // "left", and every other value: the right padding only serves as fill.
    p.after = gap - l;
    p.trail = 0;
  }
  return p;
}

// Empty, or one printable ASCII byte: one cell per byte, next to anything.
bool oneByteCell(std::string_view pad) {
  return pad.empty() || (pad.size() == 1 && width::IsPrintableAscii(pad[0]));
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

// Any cell but the usual one (see appendCell): fill units of any width, the
// text first cut to the room between the paddings, and the result measured
// where widths may not add up (a control byte, an escape sequence) or fill
// units overshoot.
void appendAnyCell(std::string& out, std::string_view text, Measure mt, int width,
                   std::string_view align, std::string_view padL, std::string_view padR) {
  const std::size_t start = out.size();
  const Measure ml = measure(padL);
  const Measure mr = measure(padR);
  const int l = ml.width;
  const int r = mr.width;
  std::string cut;
  const int room = std::max(0, width - l - r);
  if (mt.width > room) {
    cut = cutTo(text, room);
    text = cut;
    mt = measure(text);
  }
  const bool additive = mt.additive && ml.additive && mr.additive;
  const int t = mt.width;
  Placement p = place(align, std::max(0, width - t), l, r);
  p.before = std::max(0, p.before);
  p.after = std::max(0, p.after);
  const std::string_view fillL = padL.empty() ? kBlank : padL;
  const std::string_view fillR = padR.empty() ? kBlank : padR;
  const std::string_view lead = p.lead != 0 ? padL : std::string_view();
  const std::string_view trail = p.trail != 0 ? padR : std::string_view();
  int drawn = p.before * (padL.empty() ? 1 : l) + (p.lead != 0 ? l : 0) + t +
              (p.trail != 0 ? r : 0) + p.after * (padR.empty() ? 1 : r);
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
  if (!additive) drawn = width::Width(std::string_view(out).substr(start));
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

void appendCell(std::string& out, std::string_view text, int width, std::string_view align,
                const table::Padding& padding, int textWidth) {
  if (width < 1) return;
  const std::string_view padL = padding.Left;
  const std::string_view padR = padding.Right;
  Measure mt = textWidth >= 0 ? Measure{textWidth, true} : measure(text);

  // The usual cell: paddings of at most one printable ASCII byte (mostly
  // " ") and a text whose width adds up and fits between them. Every part is
  // then a known number of bytes and cells, no count is below 0, nothing is
  // cut, and the cell comes out exactly width cells wide: written straight
  // into the line, which grows once and is not filled first. (The size is
  // returned as asked: g++ 12 may hand the operation the grown capacity as
  // its length.)
  if (mt.additive && oneByteCell(padL) && oneByteCell(padR)) {
    const int l = static_cast<int>(padL.size());
    const int r = static_cast<int>(padR.size());
    const int gap = width - mt.width;
    if (gap - l - r >= 0) {
      const char fillL = l != 0 ? padL[0] : ' ';
      const char fillR = r != 0 ? padR[0] : ' ';
      const Placement p = place(align, gap, l, r);
      const int before = p.before;
      const int after = p.after;
      const bool lead = p.lead != 0;
      const bool trail = p.trail != 0;
      const std::size_t start = out.size();
      const std::size_t size = start + static_cast<std::size_t>(before) + (lead ? padL.size() : 0) +
                               text.size() + (trail ? padR.size() : 0) +
                               static_cast<std::size_t>(after);
      out.resize_and_overwrite(size, [&](char* q, std::size_t) {
        // Fills are a few bytes: a loop costs less than a call.
        q += start;
        for (char* e = q + before; q != e; ++q) *q = fillL;
        if (lead && l != 0) *q++ = padL[0];
        if (!text.empty()) std::memcpy(q, text.data(), text.size());
        q += text.size();
        if (trail && r != 0) *q++ = padR[0];
        for (char* e = q + after; q != e; ++q) *q = fillR;
        return size;
      });
      return;
    }
  }
  appendAnyCell(out, text, mt, width, align, padL, padR);
}

std::string formatCell(std::string_view text, int width, std::string_view align,
                       const table::Padding& padding) {
  std::string out;
  appendCell(out, text, width, align, padding);
  return out;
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

void Blueprint::renderLine(const Formatting& fm) {
  line_.clear();
  const table::RowContext& row = fm.Row;
  const std::string_view column = column_;
  const bool between = config_.Settings.Separators.BetweenColumns.Enabled();
  const int n = columnCount(row.Widths);
  int sw = -1;  // measured only when a span needs it

  if (config_.Borders.Left.Enabled()) line_ += column;
  bool drawnAny = false;
  Cursor widths(row.Widths);
  Cursor cells(row.Current);
  for (int i = 0; i < n;) {
    const int* wp = widths.at(i);
    const int w = wp != nullptr ? *wp : 0;
    const CellContext* c = cells.at(i);
    const table::MergeStateOption* h = c != nullptr ? &c->Merge.Horizontal : nullptr;
    const bool starts = h != nullptr && h->Present && h->Start;
    const bool continues = h != nullptr && h->Present && !h->Start;
    if (w <= 0 && !starts) {  // hidden: no cell, no separator
      ++i;
      continue;
    }

    int span = 1;
    int cellWidth = w;
    if (starts) {
      span = std::max(1, h->Span);
      if (row.Position == Position::Row) {
        // The block covers its visible columns and the separators between
        // them; hidden ones (width 0) are drawn nowhere else either.
        if (sw < 0) sw = between ? width::Width(column) : 0;
        cellWidth = 0;
        int shown = 0;
        for (int k = i; k < i + span && k < n; ++k) {
          const int nw = std::max(0, fm.NormalizedWidths.Get(k));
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
    if (between && drawnAny && !continues) line_ += column;

    if (c == nullptr) {
      line_.append(static_cast<std::size_t>(cellWidth), ' ');
    } else if (continues) {
      ++i;  // drawn by the cell that starts its block
      continue;
    } else {
      std::string_view align = c->Align;
      // A block merged after a cell reading "total" holds the sum of the
      // columns it spans: right-aligned like the figures it sums.
      if (align == table::AlignNone && starts &&
          (row.Position == Position::Footer ||
           (i > 0 && mentionsTotal(row.Current.Get(i - 1).Data)))) {
        align = table::AlignRight;
      } else if (align.empty()) {
        align = sectionDefault(row.Position);
        if (logger_->Enabled())
          logger_->Debug("column " + std::to_string(i) + ": no alignment, using " +
                         std::string(align));
      }
      const table::MergeState& m = c->Merge;
      const bool mergedAway = (m.Vertical.Present && !m.Vertical.Start) ||
                              (m.Hierarchical.Present && !m.Hierarchical.Start);
      appendCell(line_, mergedAway ? std::string_view() : std::string_view(c->Data), cellWidth,
                 align, c->Padding);
    }
    drawnAny = true;
    i += span;
  }
  if (config_.Borders.Right.Enabled()) line_ += column;
  line_ += '\n';
  write();
}

void Blueprint::PlainLine(std::span<const table::PlainCell> cells, const table::WidthMap& widths,
                          const table::Mapper<int, table::Align>& aligns,
                          const table::Mapper<int, table::Padding>& paddings, Position position) {
  static const table::Padding kNoPadding;
  line_.clear();
  const std::string_view column = column_;
  const bool between = config_.Settings.Separators.BetweenColumns.Enabled();
  // The usual column glyph is one byte: appended as such, not as a text.
  auto separate = [&] {
    if (column.size() == 1) {
      line_.push_back(column[0]);
    } else {
      line_ += column;
    }
  };
  if (config_.Borders.Left.Enabled()) separate();
  bool drawnAny = false;
  Cursor alignAt(aligns);
  Cursor paddingAt(paddings);
  for (const auto& [i, w] : widths) {
    // Hidden: no cell, no separator. Columns are counted from 0, as a
    // content line counts them; a key below is none.
    if (w <= 0 || i < 0) continue;
    if (between && drawnAny) separate();
    const table::Align* set = alignAt.at(i);
    std::string_view align = set != nullptr ? std::string_view(*set) : std::string_view();
    if (align.empty()) {
      align = sectionDefault(position);
      if (logger_->Enabled())
        logger_->Debug("column " + std::to_string(i) + ": no alignment, using " +
                       std::string(align));
    }
    const table::Padding* padding = paddingAt.at(i);
    const auto k = static_cast<std::size_t>(i);
    const table::PlainCell cell = k < cells.size() ? cells[k] : table::PlainCell{};
    appendCell(line_, cell.text, w, align, padding != nullptr ? *padding : kNoPadding,
               cell.text.empty() ? 0 : cell.width);
    drawnAny = true;
  }
  if (config_.Borders.Right.Enabled()) separate();
  line_ += '\n';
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
    const CellContext* c = cells.Find(i);
    const std::string_view pad = c != nullptr ? std::string_view(c->Data) : std::string_view();
    const int times = std::max(w / std::max(width::Width(pad), 1), 1);
    std::string cell;
    for (int k = 0; k < times; ++k) cell += pad;
    int cw = width::Width(cell);
    if (cw > w) {
      cell = width::Truncate(cell, w);
      cw = width::Width(cell);
    }
    line += cell;
    if (cw < w) line.append(static_cast<std::size_t>(w - cw), ' ');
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

std::string PadRight(std::string_view text, std::string_view pad, int width) {
  const int gap = width - width::Width(text);
  std::string out(text);
  if (gap >= 1) repeat(out, pad, gap);
  return out;
}

std::string PadLeft(std::string_view text, std::string_view pad, int width) {
  const int gap = width - width::Width(text);
  if (gap < 1) return std::string(text);
  std::string out;
  repeat(out, pad, gap);
  out += text;
  return out;
}

std::string PadCenter(std::string_view text, std::string_view pad, int width) {
  const int gap = width - width::Width(text);
  if (gap < 1) return std::string(text);
  const int before = (gap + 1) / 2;
  std::string out;
  repeat(out, pad, before);
  out += text;
  repeat(out, pad, gap - before);
  return out;
}

std::string Pad(std::string_view text, std::string_view pad, int width, std::string_view align) {
  if (width::Width(text) > width) return width::Truncate(text, width);
  if (align == table::AlignRight) return PadLeft(text, pad, width);
  if (align == table::AlignCenter) return PadCenter(text, pad, width);
  return PadRight(text, pad, width);
}

}  // namespace valquin::renderer
