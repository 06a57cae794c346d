// The settings of one render, read once from the table's Config.

#include <algorithm>
#include <cstddef>

#include "table/settings_internal.hpp"
#include "table/table_internal.hpp"

namespace valquin::table {
namespace {

const CellConfig& sectionOf(const Config& c, Position p) {
  switch (p) {
    case Position::Header:
      return c.Header;
    case Position::Row:
      return c.Row;
    case Position::Footer:
      return c.Footer;
  }
  return c.Row;
}

SectionSettings resolveSection(const TableState& t, const CellConfig& c, Position p) {
  SectionSettings s;
  s.cell = &c;
  s.autoWrap = c.Formatting.AutoWrap;
  s.wrap = wrapModeOf(c.Formatting.AutoWrap);
  s.autoFormat = c.Formatting.AutoFormat.Enabled();
  // mergeConfig keeps the legacy field equal to Merging.Mode.
  s.mergeMode = c.Merging.Mode != 0 ? c.Merging.Mode : c.Formatting.MergeMode;
  s.style.aligns = t.buildAligns(c);
  s.style.paddings = t.buildPadding(c.Padding.Global, c.Padding.PerColumn);
  s.alignKinds.reserve(static_cast<std::size_t>(s.style.aligns.Len()));
  for (const auto& [j, a] : s.style.aligns) s.alignKinds.push_back(a.Kind());
  s.top = &c.Padding.Global.Top;
  s.bottom = &c.Padding.Global.Bottom;
  s.bottomLine = !c.Padding.Global.Bottom.empty();
  if (p == Position::Footer && !s.bottomLine) {
    s.bottomLine = std::any_of(c.Padding.PerColumn.begin(), c.Padding.PerColumn.end(),
                               [](const Padding& pad) { return !pad.Bottom.empty(); });
  }
  return s;
}

}  // namespace

RenderSettings resolveSettings(const TableState& t, LayoutRequest request) {
  RenderSettings s;
  s.config = std::make_shared<const Config>(t.config);
  const Config& c = *s.config;
  for (const Position p : {Position::Header, Position::Row, Position::Footer})
    s.sections[static_cast<std::size_t>(p)] = resolveSection(t, sectionOf(c, p), p);
  s.trimSpace = c.Behavior.TrimSpace.Enabled();
  s.trimTab = c.Behavior.TrimTab.Enabled();
  s.trimLine = c.Behavior.TrimLine.Enabled();
  s.trimmingWrap = s.trimSpace && s.trimTab;
  s.findEmpty = !request.stream && !c.Behavior.AutoHide.Disabled();
  s.hideEmpty = !request.stream && c.Behavior.AutoHide.Enabled();
  s.compactMerge = c.Behavior.Compact.Merge.Enabled();
  s.styler = static_cast<bool>(c.Row.Styler);
  return s;
}

}  // namespace valquin::table
