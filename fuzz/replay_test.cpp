// Every input kept for a fuzz target, seeds and past crashes alike, still
// passes that target's checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.hpp"

namespace valquin::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(VALQUIN_SOURCE_DIR) / "fuzz";

// Lists the regular files under fuzz/<kind>/<target>, README aside; a missing directory gives an
// empty list instead of letting directory_iterator throw.
std::vector<fs::path> keptInputs(std::string_view kind, std::string_view target) {
  std::vector<fs::path> files;
  const fs::path dir = kFuzzDir / kind / target;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename() != "README")
      files.push_back(entry.path());
  }
  // Sorted so the replay order is the same on every run, since directory_iterator's order is
  // unspecified.
  std::sort(files.begin(), files.end());
  return files;
}

// Exactly the file's bytes in a buffer of their size, as libFuzzer hands them.
std::vector<std::uint8_t> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

class ReplayTest : public testing::TestWithParam<Target> {};

TEST_P(ReplayTest, EveryKeptInputPasses) {
  const Target& target = GetParam();
  const auto seeds = keptInputs("corpus", target.name);
  // ASSERT ends this target's test when it has no seeds, while a target with no kept crashes still
  // passes.
  ASSERT_FALSE(seeds.empty()) << "no seed inputs under fuzz/corpus/" << target.name;
  auto inputs = seeds;
  const auto crashes = keptInputs("crashes", target.name);
  inputs.insert(inputs.end(), crashes.begin(), crashes.end());
  for (const fs::path& file : inputs) {
    // Each failure then names the file that caused it.
    SCOPED_TRACE(file.string());
    const std::vector<std::uint8_t> bytes = readBytes(file);
    // EXPECT rather than ASSERT, so one failing file does not hide the others.
    EXPECT_EQ(target.check(Input(bytes.data(), bytes.size())), "");
  }
}

// One test per entry of kTargets, named after the target.
INSTANTIATE_TEST_SUITE_P(Fuzz, ReplayTest, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
}  // namespace valquin::fuzz
