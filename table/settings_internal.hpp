#pragma once
// The settings of one render (or one stream), read once from the table's
// Config when the layout starts and only read afterwards. The published
// fields answer one question in several places (which padding a column gets,
// which merge mode a section has, what an alignment text means); here each
// has one answer, worked out once instead of once per cell. Not installed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "table/config.hpp"
#include "table/types/mapper.hpp"
#include "table/types/renderer.hpp"
#include "table/types/state.hpp"

namespace valquin::table {

struct TableState;

// A map a section holds, or shares with an earlier section whose map is
// equal: the three sections mostly pad alike, and a wide table then holds
// its paddings once. Read as the map itself.
template <class Map>
class SharedMap {
 public:
  SharedMap() = default;
  SharedMap(Map map)
      : map_(std::make_shared<const Map>(std::move(map))) {}  // NOLINT: read as a map
  operator const Map&() const noexcept { return get(); }      // NOLINT: read as a map
  const Map& get() const noexcept {
    static const Map kEmpty;
    return map_ ? *map_ : kEmpty;
  }
  // Holds other's map from now on.
  void share(const SharedMap& other) noexcept { map_ = other.map_; }

 private:
  std::shared_ptr<const Map> map_;
};

// A section's per-column alignments and paddings, columns 0 … numCols-1
// (Table::buildAligns, Table::buildPadding).
struct SectionStyle {
  SharedMap<Mapper<int, Align>> aligns;
  SharedMap<Mapper<int, Padding>> paddings;
};

// How a section fits a line wider than its column's limit (AutoWrap); any
// value other than the three known ones fits nothing.
enum class WrapMode : std::uint8_t { None, Word, Truncate, Break };

// The wrap mode an AutoWrap value stands for.
constexpr WrapMode wrapModeOf(int autoWrap) noexcept {
  switch (autoWrap) {
    case kWrapNormal:
      return WrapMode::Word;
    case kWrapTruncate:
      return WrapMode::Truncate;
    case kWrapBreak:
      return WrapMode::Break;
    default:
      return WrapMode::None;
  }
}

// The padding column j of a section gets: its per-column entry when that is
// set, else the global one (also for a column past the list).
inline const Padding& paddingOf(const Padding& global, const std::vector<Padding>& perColumn,
                                int j) noexcept {
  const auto k = static_cast<std::size_t>(j);
  return j >= 0 && k < perColumn.size() && perColumn[k].IsSet() ? perColumn[k] : global;
}
inline const Padding& paddingOf(const CellPadding& p, int j) noexcept {
  return paddingOf(p.Global, p.PerColumn, j);
}

// One section's settings.
struct SectionSettings {
  // The published settings, for what is taken whole: filters, callbacks,
  // width limits, styles.
  const CellConfig* cell = nullptr;
  WrapMode wrap = WrapMode::None;
  int autoWrap = kWrapNone;  // as given, for the steps that take the number
  bool autoFormat = false;
  // The merge bits (kMergeVertical, kMergeHorizontal, kMergeHierarchical):
  // Merging.Mode, else the legacy Formatting.MergeMode.
  int mergeMode = 0;
  SectionStyle style;
  // The kind of each column's alignment, for the loops that ask per cell.
  std::vector<AlignKind> alignKinds;
  // The section's padding lines: its global top and bottom texts, and
  // whether a bottom padding line is drawn (for the footer also when a
  // per-column padding has a bottom text).
  const std::string* top = nullptr;
  const std::string* bottom = nullptr;
  bool bottomLine = false;

  bool merges(int bit) const noexcept { return (mergeMode & bit) != 0; }
  // The padding column j gets (paddingOf above).
  const Padding& paddingOf(int j) const noexcept {
    return ::valquin::table::paddingOf(cell->Padding, j);
  }
};

// The settings every stage of a render reads.
struct RenderSettings {
  // A copy of the published record, for what is taken whole: the pointers
  // below point into it, and a table that moves or is given another
  // configuration mid-stream leaves it alone.
  std::shared_ptr<const Config> config;
  std::array<SectionSettings, 3> sections;
  bool trimSpace = false, trimTab = false, trimLine = false;
  // Word wrap trims (TrimSpace and TrimTab on) or keeps spaces.
  bool trimmingWrap = false;
  // Columns without body text: found (AutoHide not off) and hidden
  // (AutoHide on). A stream is told to hide nothing.
  bool findEmpty = false, hideEmpty = false;
  bool compactMerge = false;
  bool styler = false;  // the body has a Styler

  const SectionSettings& operator[](Position p) const noexcept {
    return sections[static_cast<std::size_t>(p)];
  }
  const Padding& paddingOf(Position p, int j) const noexcept { return (*this)[p].paddingOf(j); }
};

// What a layout is told beside the table's own settings.
struct LayoutRequest {
  bool stream = false;  // a stream's Start: no column is hidden
};

// The settings of the table as it stands, for its columns in force
// (Table::getNumColsToUse).
RenderSettings resolveSettings(const TableState& t, LayoutRequest request);

}  // namespace valquin::table
