// The width-class table, derived from ICU's character database once per
// process: asking ICU per code point costs more than glibc's whole walk,
// a table lookup far less.
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "width/code_point_internal.hpp"

namespace valquin::width {
namespace {

using Classes = std::vector<std::uint8_t>;

void fill(Classes& classes, char32_t first, char32_t last, WidthClass c) {
  std::fill(classes.begin() + first, classes.begin() + last + 1, static_cast<std::uint8_t>(c));
}

// Calls visit(first, last, value) for every range of equal values of an
// enumerated ICU property.
template <class Visit>
void forEachRange(UProperty property, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  const UCPMap* map = u_getIntPropertyMap(property, &status);
  if (U_FAILURE(status) || map == nullptr) return;
  UChar32 start = 0;
  std::uint32_t value = 0;
  while (start < static_cast<UChar32>(CodePointTable::kEnd)) {
    const UChar32 end = ucpmap_getRange(map, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &value);
    if (end < start) break;
    visit(static_cast<char32_t>(start), static_cast<char32_t>(end), value);
    start = end + 1;
  }
}

// Unassigned code points that UAX #11 gives class W: the CJK ideograph
// blocks and planes 2 and 3.
constexpr std::pair<char32_t, char32_t> kDefaultWide[] = {
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

Classes deriveClasses() {
  Classes classes(CodePointTable::kEnd, static_cast<std::uint8_t>(WidthClass::kOne));

  // Lowest priority first; each later step overrides the earlier ones.
  forEachRange(UCHAR_EAST_ASIAN_WIDTH, [&](char32_t first, char32_t last, std::uint32_t v) {
    if (v == U_EA_WIDE || v == U_EA_FULLWIDTH) fill(classes, first, last, WidthClass::kTwo);
    if (v == U_EA_AMBIGUOUS) fill(classes, first, last, WidthClass::kAmbiguous);
  });
  forEachRange(UCHAR_GENERAL_CATEGORY, [&](char32_t first, char32_t last, std::uint32_t v) {
    if (v != U_UNASSIGNED) return;
    for (auto [lo, hi] : kDefaultWide) {
      const char32_t a = std::max(first, lo), b = std::min(last, hi);
      if (a <= b) fill(classes, a, b, WidthClass::kTwo);
    }
  });
  // Regional indicators are class N in the data, yet every terminal draws
  // them as emoji, two cells each.
  fill(classes, 0x1F1E6, 0x1F1FF, WidthClass::kTwo);
  // Zero beats wide: nonspacing marks of class W (ideographic tone marks,
  // kana voicing marks) attach to the character before them.
  forEachRange(UCHAR_GENERAL_CATEGORY, [&](char32_t first, char32_t last, std::uint32_t v) {
    if (v == U_NON_SPACING_MARK || v == U_ENCLOSING_MARK || v == U_FORMAT_CHAR)
      fill(classes, first, last, WidthClass::kZero);
  });
  fill(classes, 0x0080, 0x009F, WidthClass::kZero);  // C1 controls
  fill(classes, 0x2028, 0x2029, WidthClass::kZero);  // line and paragraph separators
  fill(classes, 0xD800, 0xDFFF, WidthClass::kZero);  // surrogates
  // ASCII never reaches the table, but keep it true to the rules.
  fill(classes, 0x00, 0x1F, WidthClass::kZero);
  fill(classes, 0x20, 0x7E, WidthClass::kOne);
  fill(classes, 0x7F, 0x7F, WidthClass::kZero);
  return classes;
}

}  // namespace

CodePointTable::CodePointTable() {
  const Classes classes = deriveClasses();
  index_.resize(kEnd >> kBlockBits);
  std::map<std::string_view, std::uint16_t> seen;
  for (std::size_t b = 0; b < index_.size(); ++b) {
    std::string_view block(reinterpret_cast<const char*>(classes.data()) + (b << kBlockBits), kBlockSize);
    auto [it, fresh] = seen.try_emplace(block, static_cast<std::uint16_t>(seen.size()));
    if (fresh) blocks_.insert(blocks_.end(), block.begin(), block.end());
    index_[b] = it->second;
  }
  // The keys of `seen` point into `classes`, which dies here with the map.
}

const CodePointTable& CodePointTable::Get() {
  static const CodePointTable table;
  return table;
}

}  // namespace valquin::width
