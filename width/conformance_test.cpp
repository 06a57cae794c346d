// Every code point, measured alone, against the Unicode Character Database
// the width tables are generated from (its JSON rendering, found at
// VALQUIN_UCD_DIR), in the three flag settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "width/code_point_internal.hpp"
#include "width/utf8_internal.hpp"
#include "width/width.hpp"
#include "width/width_internal.hpp"

namespace valquin::width {
namespace {

constexpr char32_t kCodePoints = 0x110000;

struct Database {
  std::string version;           // of the data folder, "17.0.0"
  std::vector<std::string> eaw;  // East_Asian_Width per code point
  std::vector<std::string> gc;   // General_Category per code point
};

// Sets field for every code point of every entry of a data file.
bool loadProperty(const std::string& file, const std::string& key, const char* field,
                  std::vector<std::string>& out, std::string& why) {
  std::ifstream in(std::string(VALQUIN_UCD_DIR) + "/" + file);
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains(key)) {
    why = file + " is not a data file";
    return false;
  }
  for (const auto& entry : doc[key]) {
    const auto& range = entry["range"];
    const auto first =
        static_cast<char32_t>(std::stoul(range.front().get<std::string>(), nullptr, 16));
    const auto last =
        static_cast<char32_t>(std::stoul(range.back().get<std::string>(), nullptr, 16));
    for (char32_t cp = first; cp <= last; ++cp) out[cp] = entry[field].get<std::string>();
  }
  return true;
}

bool load(Database& db, std::string& why) {
  const std::filesystem::path dir = VALQUIN_UCD_DIR;
  if (!std::filesystem::is_directory(dir)) {
    why = "no Unicode data in " + dir.string();
    return false;
  }
  db.version = dir.filename().string().substr(std::string_view("ucd-").size());
  db.eaw.assign(kCodePoints, "N");
  db.gc.assign(kCodePoints, "Cn");
  // Unassigned code points that UAX #11 gives class W, where the file does
  // not list them.
  for (auto [lo, hi] : {std::pair<char32_t, char32_t>{0x3400, 0x4DBF},
                        {0x4E00, 0x9FFF},
                        {0xF900, 0xFAFF},
                        {0x20000, 0x2FFFD},
                        {0x30000, 0x3FFFD}})
    for (char32_t cp = lo; cp <= hi; ++cp) db.eaw[cp] = "W";
  return loadProperty("EastAsianWidth.json", "EastAsianWidth", "width", db.eaw, why) &&
         loadProperty("extracted/DerivedGeneralCategory.json", "DerivedGeneralCategory", "category",
                      db.gc, why);
}

// The width rules, restated from the data files.
int expected(const Database& db, char32_t cp, Flags flags) {
  if (flags.narrowBoxDrawing && cp >= 0x2500 && cp <= 0x257F) return 1;
  if (cp == '\t') return TabWidth();
  if (cp < 0x80) return cp >= 0x20 && cp < 0x7F ? 1 : 0;
  const std::string& gc = db.gc[cp];
  if (cp <= 0x9F || gc == "Mn" || gc == "Me" || gc == "Cf" || cp == 0x2028 || cp == 0x2029)
    return 0;
  // The data gives regional indicators class N; they are drawn as emoji.
  if (cp >= 0x1F1E6 && cp <= 0x1F1FF) return 2;
  const std::string& eaw = db.eaw[cp];
  if (eaw == "W" || eaw == "F") return 2;
  if (eaw == "A") return flags.eastAsian ? 2 : 1;
  return 1;
}

class Conformance : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    db = new Database;
    if (!load(*db, why)) return;
    // The widths come from the committed tables; data of another Unicode
    // version would differ on every character added or reclassified in
    // between.
    const std::string table = CodePointTable::kUnicodeVersion;
    if (db->version != table)
      why = "the data files are Unicode " + db->version + ", the width table " + table;
  }
  static void TearDownTestSuite() { delete db; }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
  }

  void checkAll(Flags flags) {
    ScopedFlagsForTesting scoped(flags);
    int mismatches = 0;
    for (char32_t cp = 0; cp < kCodePoints; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF)
        continue;  // no UTF-8 form (see EncodedSurrogatesAreBadBytes)
      const int want = expected(*db, cp, flags);
      // A one-byte text takes the shortcut (every ASCII byte but TAB counts 1),
      // so ASCII is measured after a letter as well.
      const int got = cp < 0x80 ? Width("a" + EncodeUtf8(cp)) - 1 : Width(EncodeUtf8(cp));
      if (got != want && ++mismatches <= 20)
        ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp) << std::dec
                      << " gc=" << db->gc[cp] << " eaw=" << db->eaw[cp] << ": Width " << got
                      << ", want " << want;
    }
    EXPECT_EQ(mismatches, 0);
  }

  static Database* db;
  static std::string why;
};
Database* Conformance::db = nullptr;
std::string Conformance::why;

TEST_F(Conformance, EastAsianOff) { checkAll({}); }
TEST_F(Conformance, EastAsianOn) { checkAll({.eastAsian = true}); }
TEST_F(Conformance, EastAsianOnNarrowBoxDrawing) {
  checkAll({.eastAsian = true, .narrowBoxDrawing = true});
}

TEST_F(Conformance, OneByteTexts) {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    SCOPED_TRACE(static_cast<int>(cp));
    EXPECT_EQ(Width(EncodeUtf8(cp)), cp == '\t' ? TabWidth() : 1);
  }
}

TEST_F(Conformance, EncodedSurrogatesAreBadBytes) {
  for (char32_t cp : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(cp));
    EXPECT_EQ(Width(EncodeUtf8(cp)), 3);
  }
}

}  // namespace
}  // namespace valquin::width
