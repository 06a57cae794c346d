// Build-time tool: derives the width class of every code point from ICU's
// character database and writes them as constant C++ tables, so that no
// process of the library asks ICU anything at run time.
//
//   code_point_table_generator OUT.cpp
//
// The tables are two-stage: an index per block of 2^kBlockBits code points
// and the distinct blocks, which is where the repetition of the code space
// (whole planes of one class) turns a megabyte into a few tens of kilobytes.
#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "width/code_point_internal.hpp"

namespace {

using valquin::width::CodePointTable;
using valquin::width::WidthClass;
using Classes = std::vector<std::uint8_t>;

void fill(Classes& classes, char32_t first, char32_t last, WidthClass c) {
  std::fill(classes.begin() + first, classes.begin() + last + 1, static_cast<std::uint8_t>(c));
}

// Calls visit(first, last, value) for every range of equal values of an
// enumerated ICU property; false when ICU has no map for it.
template <class Visit>
bool forEachRange(UProperty property, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  const UCPMap* map = u_getIntPropertyMap(property, &status);
  if (U_FAILURE(status) || map == nullptr) return false;
  UChar32 start = 0;
  std::uint32_t value = 0;
  while (start < static_cast<UChar32>(CodePointTable::kEnd)) {
    const UChar32 end =
        ucpmap_getRange(map, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &value);
    if (end < start) return false;
    visit(static_cast<char32_t>(start), static_cast<char32_t>(end), value);
    start = end + 1;
  }
  return true;
}

// Unassigned code points that UAX #11 gives class W: the CJK ideograph
// blocks and planes 2 and 3.
constexpr std::pair<char32_t, char32_t> kDefaultWide[] = {
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool deriveClasses(Classes& classes) {
  classes.assign(CodePointTable::kEnd, static_cast<std::uint8_t>(WidthClass::One));
  bool ok = true;
  // Lowest priority first; each later step overrides the earlier ones.
  ok &= forEachRange(UCHAR_EAST_ASIAN_WIDTH, [&](char32_t first, char32_t last, std::uint32_t v) {
    if (v == U_EA_WIDE || v == U_EA_FULLWIDTH) fill(classes, first, last, WidthClass::Two);
    if (v == U_EA_AMBIGUOUS) fill(classes, first, last, WidthClass::Ambiguous);
  });
  ok &= forEachRange(UCHAR_GENERAL_CATEGORY, [&](char32_t first, char32_t last, std::uint32_t v) {
    if (v != U_UNASSIGNED) return;
    for (auto [lo, hi] : kDefaultWide) {
      const char32_t a = std::max(first, lo), b = std::min(last, hi);
      if (a <= b) fill(classes, a, b, WidthClass::Two);
    }
  });
  // Regional indicators are class N in the data, yet every terminal draws
  // them as emoji, two cells each.
  fill(classes, 0x1F1E6, 0x1F1FF, WidthClass::Two);
  // Zero beats wide: nonspacing marks of class W (ideographic tone marks,
  // kana voicing marks) attach to the character before them.
  ok &= forEachRange(UCHAR_GENERAL_CATEGORY, [&](char32_t first, char32_t last, std::uint32_t v) {
    if (v == U_NON_SPACING_MARK || v == U_ENCLOSING_MARK || v == U_FORMAT_CHAR)
      fill(classes, first, last, WidthClass::Zero);
  });
  fill(classes, 0x0080, 0x009F, WidthClass::Zero);  // C1 controls
  fill(classes, 0x2028, 0x2029, WidthClass::Zero);  // line and paragraph separators
  fill(classes, 0xD800, 0xDFFF, WidthClass::Zero);  // surrogates
  // ASCII never reaches the table, but keep it true to the rules.
  fill(classes, 0x00, 0x1F, WidthClass::Zero);
  fill(classes, 0x20, 0x7E, WidthClass::One);
  fill(classes, 0x7F, 0x7F, WidthClass::Zero);
  return ok;
}

std::string unicodeVersion() {
  UVersionInfo v;
  u_getUnicodeVersion(v);
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
    return 2;
  }
  Classes classes;
  if (!deriveClasses(classes)) {
    std::fprintf(stderr, "code_point_table_generator: ICU gave no property map\n");
    return 1;
  }

  constexpr std::size_t kBlock = CodePointTable::kBlockSize;
  std::vector<std::uint16_t> index(CodePointTable::kEnd / kBlock);
  std::vector<std::uint8_t> blocks;
  std::map<std::string_view, std::uint16_t> seen;
  for (std::size_t b = 0; b < index.size(); ++b) {
    const char* first = reinterpret_cast<const char*>(classes.data()) + b * kBlock;
    const std::string_view block(first, kBlock);
    auto [it, fresh] = seen.try_emplace(block, static_cast<std::uint16_t>(seen.size()));
    if (fresh) blocks.insert(blocks.end(), block.begin(), block.end());
    index[b] = it->second;
  }

  std::ostringstream out;
  out << "// Generated at build time by code_point_table_generator from ICU " << U_ICU_VERSION
      << " (Unicode " << unicodeVersion() << "). Do not edit.\n"
      << "#include \"width/code_point_internal.hpp\"\n\n"
      << "namespace valquin::width {\n\n"
      << "const char CodePointTable::kUnicodeVersion[] = \"" << unicodeVersion() << "\";\n\n"
      << "const std::uint16_t CodePointTable::kIndex[CodePointTable::kIndexSize] = {";
  for (std::size_t i = 0; i < index.size(); ++i) {
    out << (i % 16 ? " " : "\n    ") << index[i] << ',';
  }
  out << "\n};\n\nconst std::uint8_t CodePointTable::kBlocks[" << blocks.size() << "] = {";
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    out << (i % 32 ? "" : "\n    ") << int{blocks[i]} << ',';
  }
  out << "\n};\n\nconst std::size_t CodePointTable::kDistinctBlocks = " << blocks.size() / kBlock
      << ";\n\n"
      << "}  // namespace valquin::width\n";

  // Rewritten only when it changes, so that a rerun rebuilds nothing.
  const std::string text = out.str();
  std::ifstream old(argv[1], std::ios::binary);
  std::stringstream oldText;
  oldText << old.rdbuf();
  if (old && oldText.str() == text) return 0;
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "code_point_table_generator: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
