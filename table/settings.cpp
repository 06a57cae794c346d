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

// The section's style, sharing the maps of an earlier section (shared, or
// null) that come out equal.
SectionSettings resolveSection(const TableState& t, const CellConfig& c, Position p,
                               const SectionSettings* shared, const CellConfig* sharedCell) {
  SectionSettings s;
  s.cell = &c;
  s.autoWrap = c.Formatting.AutoWrap;
  s.wrap = wrapModeOf(c.Formatting.AutoWrap);
  s.autoFormat = c.Formatting.AutoFormat.Enabled();
  // mergeConfig keeps the legacy field equal to Merging.Mode.
  s.mergeMode = c.Merging.Mode != 0 ? c.Merging.Mode : c.Formatting.MergeMode;
  Mapper<int, Align> aligns = t.buildAligns(c);
  if (shared != nullptr && aligns == shared->style.aligns.get()) {
    s.style.aligns.share(shared->style.aligns);
  } else {
    s.style.aligns = std::move(aligns);
  }
  // Equal paddings given make equal maps: no need to build one to compare.
  if (shared != nullptr && c.Padding.Global == sharedCell->Padding.Global &&
      c.Padding.PerColumn == sharedCell->Padding.PerColumn) {
    s.style.paddings.share(shared->style.paddings);
  } else {
    s.style.paddings = t.buildPadding(c.Padding.Global, c.Padding.PerColumn);
  }
  s.alignKinds.reserve(static_cast<std::size_t>(s.style.aligns.get().Len()));
  for (const auto& [j, a] : s.style.aligns.get()) s.alignKinds.push_back(a.Kind());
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
  // The body's maps are made first, and the header and footer share them
  // when theirs come out the same.
  const SectionSettings& body = s.sections[static_cast<std::size_t>(Position::Row)] =
      resolveSection(t, c.Row, Position::Row, nullptr, nullptr);
  for (const Position p : {Position::Header, Position::Footer})
    s.sections[static_cast<std::size_t>(p)] = resolveSection(t, sectionOf(c, p), p, &body, &c.Row);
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
