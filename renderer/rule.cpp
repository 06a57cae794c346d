// Rules: the row glyph repeated along each drawn column, with the corner
// and junction glyphs the Junction chooses, as wide as the content lines.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "renderer/blueprint.hpp"
#include "renderer/junction_internal.hpp"
#include "width/width.hpp"

namespace valquin::renderer {
namespace {

using table::Formatting;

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

}  // namespace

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

}  // namespace valquin::renderer
