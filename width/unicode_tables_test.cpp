// The committed width tables are what the generator writes from the Unicode
// data now: a change to either shows here, not as a stray width.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/process.hpp"

namespace valquin::width {
namespace {

TEST(UnicodeTables, CommittedTablesEqualAFreshGeneration) {
  if (!std::filesystem::is_directory(VALQUIN_UCD_DIR))
    GTEST_SKIP() << "no Unicode data in " << VALQUIN_UCD_DIR;
  const testing::TempDir out;
  const testing::ChildResult run =
      testing::runChild({VALQUIN_UNICODE_TABLES, VALQUIN_UCD_DIR, out.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"code_point_table.cpp", "grapheme_table.cpp"}) {
    SCOPED_TRACE(name);
    const std::string fresh = testing::readFile(out.path() + "/" + name);
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == testing::readFile(testing::sourceDir() + "/width/" + name))
        << "width/" << name << " differs from what the data gives: run make unicode";
  }
}

}  // namespace
}  // namespace valquin::width
