// RowMerges keeps what a MergeMap holds: the states of the cells set, the
// empty state of a cell set to it, spans of any size.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "table/render_internal.hpp"

namespace valquin::table {
namespace {

TEST(RowMerges, GivesBackTheMapItWasMadeFrom) {
  const MergeStateOption big{true, 1'000'000, true, false};
  const MergeStateOption odd{true, -3, false, true};
  const MergeStateOption edge{true, 0xFFE, false, false};
  const MergeStateOption most{false, INT_MAX, true, true};
  MergeMap map;
  map.Set(0, MergeState{{true, 2, true, false}, {}, {}});
  map.Set(2, MergeState{});  // set, and empty
  map.Set(3, MergeState{big, odd, edge});
  map.Set(70000, MergeState{{}, most, {true, 1, true, true}});
  const RowMerges record(map);
  EXPECT_EQ(record.Map(), map);
  EXPECT_EQ(record.Get(1), MergeState{});
  EXPECT_EQ(record.Get(70001), MergeState{});
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested
  const RowMerges copy = record;
  EXPECT_EQ(copy.Map(), map);

  // Setting a cell again replaces its state, spilled spans included.
  RowMerges changed = record;
  changed.Set(3, MergeState{{true, 5, false, false}, {}, {}});
  map.Set(3, MergeState{{true, 5, false, false}, {}, {}});
  EXPECT_EQ(changed.Map(), map);
  EXPECT_TRUE(RowMerges().Empty());
  EXPECT_TRUE(RowMerges().Map().Empty());
}

// A row's cells set in any order, again and again, some alike and some not:
// a row of few runs of equal cells, one of many, one with a span too long
// for its word, and back, always reads as the map of the same sets.
TEST(RowMerges, ReadsAsItsMapWhateverTheOrderOfTheSets) {
  const std::vector<MergeState> states = {
      MergeState{},
      MergeState{{true, 4, true, false}, {}, {}},
      MergeState{{true, 0, false, false}, {}, {}},
      MergeState{{}, {true, 3, false, true}, {}},
      MergeState{{}, {}, {true, 0xFFF, true, false}},  // spilled
  };
  for (const int columns : {3, 20, 60}) {
    for (const std::size_t kinds : {std::size_t{2}, std::size_t{4}, states.size()}) {
      RowMerges record;
      MergeMap want;
      unsigned seed = 7;
      for (int step = 0; step < 400; ++step) {
        seed = seed * 1103515245u + 12345u;
        // Mostly in column order, as the passes set them; now and then anywhere.
        const int col = step % 5 == 4 ? static_cast<int>(seed >> 8) % columns : step % columns;
        const MergeState& state = states[(seed >> 4) % kinds];
        record.Set(col, state);
        want.Set(col, state);
        ASSERT_EQ(record.Get(col), state) << columns << ' ' << kinds << ' ' << step;
        ASSERT_EQ(record.Map(), want) << columns << ' ' << kinds << ' ' << step;
      }
      EXPECT_EQ(RowMerges(record).Map(), want);
      EXPECT_EQ(record.Get(columns), MergeState{});
    }
  }
}

}  // namespace
}  // namespace valquin::table
