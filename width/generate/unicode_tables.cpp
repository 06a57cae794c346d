// Host tool: reads the Unicode Character Database in its JSON rendering and
// writes the width library's constant tables as C++ sources, which are
// committed, so that the library reads no data file and asks no other
// library anything, at build time or at run time.
//
//   unicode_tables DATA_DIR OUT_DIR
//
// DATA_DIR is a folder named ucd-<version> holding the JSON files (one key
// per file, named after the UCD file, whose value lists entries such as
// {"range": ["0000", "001F"], "width": "N"}). OUT_DIR receives
// code_point_table.cpp and grapheme_table.cpp, each written only when its
// text changes. `make unicode` runs it over ../shared/data/ucd-17.0.0.
//
// The tables are two-stage: an index per block of 2^kBlockBits code points
// and the distinct blocks, which is where the repetition of the code space
// (whole planes of one value) turns a megabyte into a few tens of kilobytes.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "width/code_point_internal.hpp"
#include "width/grapheme_internal.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using valquin::width::CodePointRange;
using valquin::width::CodePointTable;
using valquin::width::ConjunctBreak;
using valquin::width::GraphemeBreak;
using valquin::width::GraphemeTable;
using valquin::width::WidthClass;
using Values = std::vector<std::uint8_t>;

constexpr char32_t kEnd = 0x110000;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "unicode_tables: %s\n", why.c_str());
  std::exit(1);
}

// The entries of one data file: the list under its one key.
json readEntries(const fs::path& dir, const std::string& file, const std::string& key) {
  const fs::path path = dir / file;
  std::ifstream in(path);
  if (!in) fail("cannot read " + path.string());
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) fail(path.string() + " is not JSON");
  if (!doc.is_object() || !doc.contains(key) || !doc[key].is_array())
    fail(path.string() + " has no list \"" + key + "\"");
  return std::move(doc[key]);
}

char32_t codePoint(const json& hex, const std::string& where) {
  if (!hex.is_string()) fail(where + ": a code point is not a text");
  const std::string& s = hex.get_ref<const std::string&>();
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || value >= kEnd)
    fail(where + ": \"" + s + "\" is not a code point");
  return value;
}

// The entry's "range": one code point, or the first and the last.
CodePointRange rangeOf(const json& entry, const std::string& where) {
  if (!entry.is_object() || !entry.contains("range") || !entry["range"].is_array())
    fail(where + ": an entry has no range");
  const json& r = entry["range"];
  if (r.empty() || r.size() > 2)
    fail(where + ": a range has " + std::to_string(r.size()) + " ends");
  const char32_t first = codePoint(r.front(), where), last = codePoint(r.back(), where);
  if (last < first) fail(where + ": a range ends before it starts");
  return {first, last};
}

std::string textField(const json& entry, const char* name, const std::string& where) {
  if (!entry.contains(name) || !entry[name].is_string())
    fail(where + ": an entry has no \"" + name + "\"");
  return entry[name].get<std::string>();
}

// Calls visit(range, entry) for every entry of a file.
template <class Visit>
void forEachRange(const fs::path& dir, const std::string& file, const std::string& key,
                  Visit visit) {
  for (const json& entry : readEntries(dir, file, key)) visit(rangeOf(entry, file), entry);
}

void fill(Values& values, CodePointRange r, std::uint8_t value) {
  std::fill(values.begin() + r.first, values.begin() + r.last + 1, value);
}
void setBits(Values& values, CodePointRange r, std::uint8_t bits) {
  for (char32_t cp = r.first; cp <= r.last; ++cp) values[cp] |= bits;
}

// Adjacent and overlapping ranges joined, in order.
std::vector<CodePointRange> merged(std::vector<CodePointRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const CodePointRange& a, const CodePointRange& b) { return a.first < b.first; });
  std::vector<CodePointRange> out;
  for (const CodePointRange& r : ranges) {
    if (!out.empty() && r.first <= out.back().last + 1) {
      out.back().last = std::max(out.back().last, r.last);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

// Unassigned code points that UAX #11 gives class W: the CJK ideograph
// blocks and planes 2 and 3.
constexpr CodePointRange kDefaultWide[] = {
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

std::uint8_t classByte(WidthClass c) { return static_cast<std::uint8_t>(c); }

// The base code points of the emoji-style variation sequences.
std::vector<char32_t> emojiVariationBases(const fs::path& dir) {
  const std::string file = "emoji/emoji-variation-sequences.json";
  std::vector<char32_t> bases;
  for (const json& entry : readEntries(dir, file, "emoji-variation-sequences")) {
    if (!entry.is_object() || !entry.contains("variationSequence") ||
        !entry["variationSequence"].is_array() || entry["variationSequence"].size() != 2)
      fail(file + ": an entry is not a pair");
    if (textField(entry, "style", file) != "emoji style") continue;
    const json& pair = entry["variationSequence"];
    if (codePoint(pair[1], file) != valquin::width::kEmojiPresentationSelector)
      fail(file + ": an emoji style sequence does not end in U+FE0F");
    bases.push_back(codePoint(pair[0], file));
  }
  std::sort(bases.begin(), bases.end());
  bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
  return bases;
}

// The width class of every code point, and kJoins.
Values widthEntries(const fs::path& dir) {
  Values v(kEnd, classByte(WidthClass::One));
  // Lowest priority first; each later step overrides the earlier ones.
  for (const CodePointRange& r : kDefaultWide) fill(v, r, classByte(WidthClass::Two));
  forEachRange(dir, "EastAsianWidth.json", "EastAsianWidth", [&](CodePointRange r, const json& e) {
    const std::string w = textField(e, "width", "EastAsianWidth.json");
    if (w == "W" || w == "F") {
      fill(v, r, classByte(WidthClass::Two));
    } else if (w == "A") {
      fill(v, r, classByte(WidthClass::Ambiguous));
    } else if (w == "N" || w == "Na" || w == "H") {
      fill(v, r, classByte(WidthClass::One));
    } else {
      fail("EastAsianWidth.json: unknown width \"" + w + "\"");
    }
  });
  // Regional indicators are class N in the data, yet every terminal draws
  // them as emoji, two cells each.
  forEachRange(dir, "PropList.json", "PropList", [&](CodePointRange r, const json& e) {
    if (textField(e, "property", "PropList.json") == "Regional_Indicator")
      fill(v, r, classByte(WidthClass::Two));
  });
  // Zero beats wide: nonspacing marks of class W (ideographic tone marks,
  // kana voicing marks) attach to the character before them.
  const std::string gc = "extracted/DerivedGeneralCategory.json";
  forEachRange(dir, gc, "DerivedGeneralCategory", [&](CodePointRange r, const json& e) {
    const std::string c = textField(e, "category", gc);
    if (c == "Mn" || c == "Me" || c == "Cf") fill(v, r, classByte(WidthClass::Zero));
  });
  fill(v, {0x0080, 0x009F}, classByte(WidthClass::Zero));  // C1 controls
  fill(v, {0x2028, 0x2029}, classByte(WidthClass::Zero));  // line and paragraph separators
  fill(v, {0xD800, 0xDFFF}, classByte(WidthClass::Zero));  // surrogates
  // ASCII never reaches the table, but keep it true to the rules.
  fill(v, {0x00, 0x1F}, classByte(WidthClass::Zero));
  fill(v, {0x20, 0x7E}, classByte(WidthClass::One));
  fill(v, {0x7F, 0x7F}, classByte(WidthClass::Zero));

  constexpr std::uint8_t kJoins = CodePointTable::kJoins;
  const std::string gb = "auxiliary/GraphemeBreakProperty.json";
  forEachRange(dir, gb, "GraphemeBreakProperty", [&](CodePointRange r, const json& e) {
    const std::string p = textField(e, "property", gb);
    if (p == "ZWJ" || p == "Regional_Indicator" || p == "L") setBits(v, r, kJoins);
  });
  forEachRange(dir, "emoji/emoji-data.json", "emoji-data", [&](CodePointRange r, const json& e) {
    if (textField(e, "property", "emoji/emoji-data.json") == "Emoji_Modifier")
      setBits(v, r, kJoins);
  });
  setBits(v,
          {valquin::width::kEmojiPresentationSelector, valquin::width::kEmojiPresentationSelector},
          kJoins);
  setBits(v, {valquin::width::kFirstTag, valquin::width::kCancelTag}, kJoins);
  return v;
}

struct GraphemeData {
  Values entries;
  std::vector<char32_t> variationBases;
  std::vector<CodePointRange> modifiers;
  std::vector<CodePointRange> hangulAfterLeading;
};

GraphemeData graphemeData(const fs::path& dir) {
  GraphemeData d;
  d.entries.assign(kEnd, static_cast<std::uint8_t>(GraphemeBreak::Other));
  static const std::map<std::string, GraphemeBreak, std::less<>> kBreaks = {
      {"CR", GraphemeBreak::CR},
      {"LF", GraphemeBreak::LF},
      {"Control", GraphemeBreak::Control},
      {"Extend", GraphemeBreak::Extend},
      {"ZWJ", GraphemeBreak::ZWJ},
      {"Regional_Indicator", GraphemeBreak::RegionalIndicator},
      {"Prepend", GraphemeBreak::Prepend},
      {"SpacingMark", GraphemeBreak::SpacingMark},
      {"L", GraphemeBreak::L},
      {"V", GraphemeBreak::V},
      {"T", GraphemeBreak::T},
      {"LV", GraphemeBreak::LV},
      {"LVT", GraphemeBreak::LVT},
  };
  const std::string gb = "auxiliary/GraphemeBreakProperty.json";
  forEachRange(dir, gb, "GraphemeBreakProperty", [&](CodePointRange r, const json& e) {
    const std::string p = textField(e, "property", gb);
    const auto it = kBreaks.find(p);
    if (it == kBreaks.end()) fail(gb + ": unknown value \"" + p + "\"");
    for (char32_t cp = r.first; cp <= r.last; ++cp) {
      d.entries[cp] = static_cast<std::uint8_t>((d.entries[cp] & ~GraphemeTable::kBreakMask) |
                                                static_cast<std::uint8_t>(it->second));
    }
  });
  const std::string emoji = "emoji/emoji-data.json";
  forEachRange(dir, emoji, "emoji-data", [&](CodePointRange r, const json& e) {
    const std::string p = textField(e, "property", emoji);
    if (p == "Extended_Pictographic") setBits(d.entries, r, GraphemeTable::kPictographic);
    if (p == "Emoji_Modifier_Base") setBits(d.entries, r, GraphemeTable::kModifierBase);
    if (p == "Emoji_Modifier") d.modifiers.push_back(r);
  });
  const std::string core = "DerivedCoreProperties.json";
  forEachRange(dir, core, "DerivedCoreProperties", [&](CodePointRange r, const json& e) {
    if (textField(e, "property", core) != "InCB") return;
    // The InCB value is under "syllabicCategory" in this rendering.
    const std::string value = textField(e, "syllabicCategory", core);
    ConjunctBreak c = ConjunctBreak::None;
    if (value == "Linker") {
      c = ConjunctBreak::Linker;
    } else if (value == "Consonant") {
      c = ConjunctBreak::Consonant;
    } else if (value == "Extend") {
      c = ConjunctBreak::Extend;
    } else {
      fail(core + ": unknown InCB value \"" + value + "\"");
    }
    setBits(d.entries, r,
            static_cast<std::uint8_t>(static_cast<int>(c) << GraphemeTable::kConjunctShift));
  });
  const std::string hangul = "HangulSyllableType.json";
  forEachRange(dir, hangul, "HangulSyllableType", [&](CodePointRange r, const json& e) {
    const std::string t = textField(e, "hangulType", hangul);
    if (t == "V" || t == "T" || t == "LV" || t == "LVT") d.hangulAfterLeading.push_back(r);
  });
  d.variationBases = emojiVariationBases(dir);
  d.modifiers = merged(std::move(d.modifiers));
  d.hangulAfterLeading = merged(std::move(d.hangulAfterLeading));
  return d;
}

struct Staged {
  std::vector<std::uint16_t> index;
  std::vector<std::uint8_t> blocks;
};

Staged stage(const Values& values, std::size_t blockSize) {
  Staged s;
  s.index.resize(values.size() / blockSize);
  std::map<std::string_view, std::uint16_t> seen;
  for (std::size_t b = 0; b < s.index.size(); ++b) {
    const std::string_view block(reinterpret_cast<const char*>(values.data()) + b * blockSize,
                                 blockSize);
    auto [it, fresh] = seen.try_emplace(block, static_cast<std::uint16_t>(seen.size()));
    if (fresh) s.blocks.insert(s.blocks.end(), block.begin(), block.end());
    s.index[b] = it->second;
  }
  return s;
}

template <class T>
void writeNumbers(std::ostringstream& out, const std::vector<T>& values, std::size_t perLine) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % perLine ? " " : "\n    ") << static_cast<unsigned>(values[i]) << ',';
  }
  out << "\n};\n";
}

std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(cp));
  return buf;
}

void writeRanges(std::ostringstream& out, const char* name, const char* count,
                 const std::vector<CodePointRange>& ranges) {
  out << "const CodePointRange GraphemeTable::" << name << "[] = {";
  for (const CodePointRange& r : ranges) {
    out << "\n    {" << hex(r.first) << ", " << hex(r.last) << "},";
  }
  out << "\n};\nconst std::size_t GraphemeTable::" << count << " = " << ranges.size() << ";\n";
}

std::string header(const std::string& version, const char* include) {
  return "// Generated from the Unicode Character Database " + version +
         " by width/generate/unicode_tables.cpp\n// (make unicode). Do not edit.\n#include \"" +
         include + "\"\n\nnamespace valquin::width {\n\n";
}

std::string codePointSource(const std::string& version, const Values& entries) {
  const Staged s = stage(entries, CodePointTable::kBlockSize);
  std::ostringstream out;
  out << header(version, "width/code_point_internal.hpp")
      << "const char CodePointTable::kUnicodeVersion[] = \"" << version << "\";\n"
      << "const std::size_t CodePointTable::kDistinctBlocks = "
      << s.blocks.size() / CodePointTable::kBlockSize << ";\n\n// clang-format off\n"
      << "const std::uint16_t CodePointTable::kIndex[CodePointTable::kIndexSize] = {";
  writeNumbers(out, s.index, 16);
  out << "\nconst std::uint8_t CodePointTable::kBlocks[" << s.blocks.size() << "] = {";
  writeNumbers(out, s.blocks, 32);
  out << "// clang-format on\n\n}  // namespace valquin::width\n";
  return out.str();
}

std::string graphemeSource(const std::string& version, const GraphemeData& d) {
  const Staged s = stage(d.entries, GraphemeTable::kBlockSize);
  std::ostringstream out;
  out << header(version, "width/grapheme_internal.hpp") << "// clang-format off\n"
      << "const std::uint16_t GraphemeTable::kIndex[GraphemeTable::kIndexSize] = {";
  writeNumbers(out, s.index, 16);
  out << "\nconst std::uint8_t GraphemeTable::kBlocks[" << s.blocks.size() << "] = {";
  writeNumbers(out, s.blocks, 32);
  out << "\nconst char32_t GraphemeTable::kEmojiVariationBases[] = {";
  for (std::size_t i = 0; i < d.variationBases.size(); ++i) {
    out << (i % 8 ? " " : "\n    ") << hex(d.variationBases[i]) << ',';
  }
  out << "\n};\nconst std::size_t GraphemeTable::kEmojiVariationCount = " << d.variationBases.size()
      << ";\n\n";
  writeRanges(out, "kEmojiModifiers", "kEmojiModifierRanges", d.modifiers);
  out << '\n';
  writeRanges(out, "kHangulAfterLeading", "kHangulAfterLeadingRanges", d.hangulAfterLeading);
  out << "// clang-format on\n\n}  // namespace valquin::width\n";
  return out.str();
}

// Writes text to path unless the file already holds it, so that a rerun
// rebuilds nothing.
void writeIfChanged(const fs::path& path, const std::string& text) {
  {
    std::ifstream old(path, std::ios::binary);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == text) return;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) fail("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  fs::path named = fs::absolute(dir).lexically_normal();
  if (named.filename().empty()) named = named.parent_path();  // a trailing "/"
  const std::string folder = named.filename().string();
  constexpr std::string_view kPrefix = "ucd-";
  if (!folder.starts_with(kPrefix) || folder.size() == kPrefix.size())
    fail(dir.string() + " is not a folder named ucd-<version>");
  const std::string version = folder.substr(kPrefix.size());

  const fs::path outDir = argv[2];
  writeIfChanged(outDir / "code_point_table.cpp", codePointSource(version, widthEntries(dir)));
  writeIfChanged(outDir / "grapheme_table.cpp", graphemeSource(version, graphemeData(dir)));
  return 0;
}
