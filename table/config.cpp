#include "table/config.hpp"

#include <utility>

namespace valquin::table {
namespace {

CellConfig sectionDefaults(int autoWrap, State autoFormat, std::string_view align) {
  CellConfig c;
  c.Formatting.AutoWrap = autoWrap;
  c.Formatting.AutoFormat = autoFormat;
  c.Padding.Global = Padding{.Left = " ", .Right = " ", .Overwrite = true};
  c.Alignment.Global = Align(align);
  return c;
}

// Lengthens dst to src's size with unset entries (never shortens), then lets
// every set src entry replace dst's entry at the same index.
template <class T, class IsSet>
void mergePerColumn(std::vector<T>& dst, std::vector<T>& src, IsSet isSet) {
  if (src.empty()) return;
  if (dst.size() < src.size()) dst.resize(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (isSet(src[i])) dst[i] = std::move(src[i]);
  }
}

// Every non-zero src entry is written into dst; dst's other entries stay.
void mergeNonZero(Mapper<int, int>& dst, const Mapper<int, int>& src) {
  for (const auto& [k, v] : src) {
    if (v != 0) dst.Set(k, v);
  }
}

}  // namespace

Config defaultConfig() {
  Config c;
  c.Header = sectionDefaults(kWrapTruncate, State::On, AlignCenter);
  c.Row = sectionDefaults(kWrapNormal, State::Off, AlignLeft);
  c.Footer = sectionDefaults(kWrapNormal, State::Off, AlignRight);
  c.Behavior.AutoHide = State::Off;
  c.Behavior.TrimSpace = State::On;
  c.Behavior.TrimLine = State::On;
  c.Behavior.TrimTab = State::On;
  c.Behavior.Structs.AutoHeader = State::Off;
  c.Behavior.Structs.Tags = {"json", "db"};
  return c;
}

CellConfig mergeCellConfig(CellConfig dst, CellConfig src) {
  auto& df = dst.Formatting;
  auto& sf = src.Formatting;
  if (!sf.Alignment.empty()) df.Alignment = std::move(sf.Alignment);
  if (sf.AutoWrap != 0) df.AutoWrap = sf.AutoWrap;
  df.AutoFormat = sf.AutoFormat;  // always: a zero resets it to "not set"

  if (src.Merging.Mode != 0) {
    dst.Merging.Mode = df.MergeMode = src.Merging.Mode;
  } else if (sf.MergeMode != 0) {
    dst.Merging.Mode = df.MergeMode = sf.MergeMode;
  }
  if (src.Merging.ByColumnIndex) dst.Merging.ByColumnIndex = std::move(src.Merging.ByColumnIndex);
  // ByRowIndex is never taken.

  if (src.Padding.Global.IsSet()) dst.Padding.Global = std::move(src.Padding.Global);
  mergePerColumn(dst.Padding.PerColumn, src.Padding.PerColumn,
                 [](const Padding& p) { return p.IsSet(); });

  auto present = [](const auto& fn) { return static_cast<bool>(fn); };
  if (src.Callbacks.Global) dst.Callbacks.Global = std::move(src.Callbacks.Global);
  mergePerColumn(dst.Callbacks.PerColumn, src.Callbacks.PerColumn, present);
  if (src.Filter.Global) dst.Filter.Global = std::move(src.Filter.Global);
  mergePerColumn(dst.Filter.PerColumn, src.Filter.PerColumn, present);

  auto notEmpty = [](const Align& a) { return !a.empty(); };
  if (!src.Alignment.Global.empty()) dst.Alignment.Global = std::move(src.Alignment.Global);
  mergePerColumn(dst.Alignment.PerColumn, src.Alignment.PerColumn, notEmpty);
  mergePerColumn(dst.ColumnAligns, src.ColumnAligns, notEmpty);

  if (src.ColMaxWidths.Global != 0) dst.ColMaxWidths.Global = src.ColMaxWidths.Global;
  mergeNonZero(dst.ColMaxWidths.PerColumn, src.ColMaxWidths.PerColumn);

  if (!src.Style.Empty()) dst.Style = std::move(src.Style);
  mergePerColumn(dst.ColumnStyles, src.ColumnStyles, [](const Tint& s) { return !s.Empty(); });
  if (src.Styler) dst.Styler = std::move(src.Styler);
  return dst;
}

Config mergeConfig(Config dst, Config src) {
  if (src.MaxWidth != 0) dst.MaxWidth = src.MaxWidth;
  dst.Debug = dst.Debug || src.Debug;

  auto& db = dst.Behavior;
  auto& sb = src.Behavior;
  // Always taken, so a caller's zero record resets them to "not set".
  db.AutoHide = sb.AutoHide;
  db.TrimSpace = sb.TrimSpace;
  db.TrimTab = sb.TrimTab;
  db.Compact.Merge = sb.Compact.Merge;
  db.Header.Hide = sb.Header.Hide;
  db.Footer.Hide = sb.Footer.Hide;
  db.Structs.AutoHeader = sb.Structs.AutoHeader;
  // TrimLine is never taken: it keeps dst's value.
  if (!sb.Structs.Tags.empty()) db.Structs.Tags = std::move(sb.Structs.Tags);

  if (src.Widths.Global != 0) dst.Widths.Global = src.Widths.Global;
  mergeNonZero(dst.Widths.PerColumn, src.Widths.PerColumn);
  if (src.Fit.Width != 0) dst.Fit.Width = src.Fit.Width;
  dst.Fit.Terminal = src.Fit.Terminal;  // always, as every switch
  // Only a mode that is not the default: a later record that sets other
  // fields keeps the mode an earlier one chose.
  if (src.Color != ColorMode::Auto) dst.Color = src.Color;
  if (!src.RawControls.Default()) dst.RawControls = src.RawControls;

  dst.Header = mergeCellConfig(std::move(dst.Header), std::move(src.Header));
  dst.Row = mergeCellConfig(std::move(dst.Row), std::move(src.Row));
  dst.Footer = mergeCellConfig(std::move(dst.Footer), std::move(src.Footer));

  dst.Stream.Enable = dst.Stream.Enable || src.Stream.Enable;
  dst.Stream.StrictColumns = src.Stream.StrictColumns;
  // Stream.Widths and Counter are never taken.
  return dst;
}

}  // namespace valquin::table
