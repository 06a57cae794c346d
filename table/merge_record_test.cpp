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

}  // namespace
}  // namespace valquin::table
