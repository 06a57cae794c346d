// The least-recently-used cache: order, eviction, counters, threads.
#include "cache/lru.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace valquin::cache {
namespace {

using Evicted = std::vector<std::pair<std::string, int>>;

TEST(LRU, CapacityZeroOrLessStoresAndCountsNothing) {
  for (int size : {0, -1}) {
    SCOPED_TRACE(size);
    int calls = 0;
    LRU<std::string, int> cache(size, [&](const std::string&, const int&) { ++calls; });
    EXPECT_FALSE(cache.Add("a", 1));
    EXPECT_EQ(cache.Get("a"), std::make_pair(0, false));
    EXPECT_EQ(cache.Len(), 0);
    EXPECT_EQ(cache.Hits(), 0u);
    EXPECT_EQ(cache.Misses(), 0u);
    EXPECT_EQ(calls, 0);
  }
}

// A script of operations on a cache of 3, with the expected answer of each
// and the evictions it causes.
TEST(LRU, EvictsTheLeastRecentlyUsed) {
  Evicted evicted;
  LRU<std::string, int> cache(
      3, [&](const std::string& k, const int& v) { evicted.emplace_back(k, v); });
  struct Step {
    char op;  // 'a' add, 'g' get
    std::string key;
    int value;    // added, or wanted from get
    bool result;  // Add: evicted; Get: found
  };
  const Step steps[] = {
      {'a', "a", 1, false}, {'a', "b", 2, false},  {'a', "c", 3, false},
      {'g', "a", 1, true},                          // order now a, c, b
      {'a', "d", 4, true},                          // evicts b
      {'g', "b", 0, false}, {'a', "c", 30, false},  // update in place, c to the front: c, d, a
      {'a', "e", 5, true},                          // evicts a
      {'g', "a", 0, false}, {'g', "c", 30, true},  {'g', "d", 4, true},
      {'g', "e", 5, true},  {'a', "f", 6, true},  // order e, d, c, so evicts c
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.op) + " " + s.key);
    if (s.op == 'a') {
      EXPECT_EQ(cache.Add(s.key, s.value), s.result);
    } else {
      EXPECT_EQ(cache.Get(s.key), std::make_pair(s.value, s.result));
    }
    EXPECT_LE(cache.Len(), 3);
  }
  EXPECT_EQ(evicted, (Evicted{{"b", 2}, {"a", 1}, {"c", 30}}));
  EXPECT_EQ(cache.Len(), 3);
  EXPECT_EQ(cache.Hits(), 4u);
  EXPECT_EQ(cache.Misses(), 2u);
}

TEST(LRU, CapacityOneKeepsTheLatest) {
  Evicted evicted;
  LRU<std::string, int> cache(
      1, [&](const std::string& k, const int& v) { evicted.emplace_back(k, v); });
  EXPECT_FALSE(cache.Add("a", 1));
  EXPECT_FALSE(cache.Add("a", 2));
  EXPECT_TRUE(cache.Add("b", 3));
  EXPECT_EQ(cache.Get("a"), std::make_pair(0, false));
  EXPECT_EQ(cache.Get("b"), std::make_pair(3, true));
  EXPECT_EQ(evicted, (Evicted{{"a", 2}}));
}

TEST(LRU, PurgeEmptiesAndTheCacheStillWorks) {
  LRU<int, int> cache(2);
  cache.Add(1, 1);
  cache.Add(2, 2);
  cache.Purge();
  EXPECT_EQ(cache.Len(), 0);
  EXPECT_FALSE(cache.Get(1).second);
  EXPECT_FALSE(cache.Add(3, 3));
  EXPECT_FALSE(cache.Add(4, 4));
  EXPECT_TRUE(cache.Add(5, 5));
  EXPECT_FALSE(cache.Get(3).second);
}

// A cache bounded in bytes as well as entries, each entry costing its
// bookkeeping and its value's length: the least recent entries go until the
// total fits, and an entry too large for the whole budget is not kept.
TEST(LRU, ByteBudgetEvictsTheLeastRecentlyUsed) {
  struct ValueBytes {
    std::size_t operator()(int, const std::string& v) const noexcept { return v.size(); }
  };
  using Cache = LRU<int, std::string, std::hash<int>, std::equal_to<int>, ValueBytes>;
  constexpr std::size_t kEach = Cache::kEntryBytes;
  std::vector<int> evicted;
  Cache cache(100, 3 * kEach + 100,
              [&](const int& k, const std::string&) { evicted.push_back(k); });
  struct Step {
    int key;
    std::size_t length;          // of the value added
    bool result;                 // Add: evicted to make room
    std::size_t entries, extra;  // Bytes() afterwards: entries * kEach + extra
  };
  const Step steps[] = {
      {1, 40, false, 1, 40},
      {2, 40, false, 2, 80},
      {3, 40, true, 2, 80},                // 3 * kEach + 120 is over: 1 goes
      {2, 10, false, 2, 50},               // updated smaller, and now the most recent: 2, 3
      {4, 50, false, 3, 100},              // exactly the budget
      {5, 0, true, 3, 60},                 // 3, the least recent, goes
      {2, 2 * kEach + 101, false, 2, 50},  // alone over the budget: not kept, and 2 dropped
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.key) + " " + std::to_string(s.length));
    EXPECT_EQ(cache.Add(s.key, std::string(s.length, 'v')), s.result);
    EXPECT_EQ(cache.Bytes(), s.entries * kEach + s.extra);
    EXPECT_EQ(cache.Len(), static_cast<int>(s.entries));
    EXPECT_LE(cache.Bytes(), cache.MaxBytes());
  }
  EXPECT_EQ(evicted, (std::vector<int>{1, 3, 2}));
  EXPECT_FALSE(cache.Get(2).second);
  EXPECT_EQ(cache.Get(4), std::make_pair(std::string(50, 'v'), true));
  cache.Purge();
  EXPECT_EQ(cache.Bytes(), 0u);
}

// A string key counts its characters only when they live on the heap.
TEST(LRU, StringKeysCountTheirHeapBytes) {
  LRU<std::string, int, std::hash<std::string>, std::equal_to<std::string>, StringBytes> cache(
      10, 1 << 20);
  using Cache = decltype(cache);
  cache.Add("short", 1);
  EXPECT_EQ(cache.Bytes(), Cache::kEntryBytes);
  cache.Add(std::string(1000, 'x'), 2);
  EXPECT_GE(cache.Bytes(), 2 * Cache::kEntryBytes + 1001);
  EXPECT_EQ((LRU<int, int>(4).MaxBytes()), 0u) << "no budget unless asked";
}

// Long churn against a plain reference model of the same policy.
TEST(LRU, MatchesAReferenceModel) {
  constexpr int kCapacity = 16;
  LRU<int, int> cache(kCapacity);
  std::vector<std::pair<int, int>> model;  // front: most recent
  auto modelFind = [&](int k) {
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->first == k) return it;
    return model.end();
  };
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    const int key = static_cast<int>((state >> 16) % 40);
    if ((state >> 8) & 1) {
      auto it = modelFind(key);
      bool wantEvict = false;
      if (it != model.end()) {
        model.erase(it);
      } else if (model.size() == kCapacity) {
        model.pop_back();
        wantEvict = true;
      }
      model.insert(model.begin(), {key, i});
      ASSERT_EQ(cache.Add(key, i), wantEvict) << "step " << i;
    } else {
      auto it = modelFind(key);
      std::pair<int, bool> want{0, false};
      if (it != model.end()) {
        want = {it->second, true};
        auto entry = *it;
        model.erase(it);
        model.insert(model.begin(), entry);
      }
      ASSERT_EQ(cache.Get(key), want) << "step " << i;
    }
  }
  EXPECT_EQ(cache.Len(), static_cast<int>(model.size()));
}

TEST(LRU, ManyThreads) {
  LRU<int, int> cache(64);
  constexpr int kThreads = 8, kRounds = 20000;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const int key = (i * 7 + t) % 100;
        cache.Add(key, key * 2);
        auto [value, found] = cache.Get(key);
        if (found && value != key * 2) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
  EXPECT_EQ(cache.Hits() + cache.Misses(), static_cast<std::uint64_t>(kThreads) * kRounds);
  EXPECT_LE(cache.Len(), 64);
}

}  // namespace
}  // namespace valquin::cache
