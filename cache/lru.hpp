#pragma once
// LRU<K, V>: a thread-safe least-recently-used cache.
//
//   LRU<std::string, int> cache(2);
//   cache.Add("a", 1); cache.Add("b", 2);
//   cache.Get("a");          // {1, true}; "a" is now the most recent
//   cache.Add("c", 3);       // evicts "b", gives true
//
// A capacity of 0 or less stores nothing. Hits and misses are counted atomically.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace valquin::cache {

template <class K, class V, class Hash = std::hash<K>, class KeyEqual = std::equal_to<K>>
class LRU {
 public:
  using EvictCallback = std::function<void(const K&, const V&)>;

  explicit LRU(int size, EvictCallback onEvict = {}) : size_(size), onEvict_(std::move(onEvict)) {
    if (size_ > 0) items_.reserve(static_cast<std::size_t>(size_));
  }
  LRU(const LRU&) = delete;
  LRU& operator=(const LRU&) = delete;

  // The value and true on a hit (the entry becomes the most recent); V{} and false otherwise.
  std::pair<V, bool> Get(const K& key) {
    if (size_ <= 0) return {V{}, false};
    std::lock_guard lock(mu_);
    auto it = items_.find(key);
    if (it == items_.end()) {
      misses_.fetch_add(1, std::memory_order_relaxed);
      return {V{}, false};
    }
    hits_.fetch_add(1, std::memory_order_relaxed);
    order_.splice(order_.begin(), order_, it->second);
    return {it->second->second, true};
  }

  // Inserts or updates; gives true when the least recent entry was evicted to make room.
  bool Add(const K& key, V value) {
    if (size_ <= 0) return false;
    std::lock_guard lock(mu_);
    auto it = items_.find(key);
    if (it != items_.end()) {
      it->second->second = std::move(value);
      order_.splice(order_.begin(), order_, it->second);
      return false;
    }
    bool evicted = false;
    if (static_cast<int>(items_.size()) >= size_) {
      auto& tail = order_.back();
      if (onEvict_) onEvict_(tail.first, tail.second);
      items_.erase(tail.first);
      order_.pop_back();
      evicted = true;
    }
    order_.emplace_front(key, std::move(value));
    items_.emplace(order_.front().first, order_.begin());
    return evicted;
  }

  int Len() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(items_.size());
  }
  int Capacity() const noexcept { return size_; }
  std::uint64_t Hits() const noexcept { return hits_.load(std::memory_order_relaxed); }
  std::uint64_t Misses() const noexcept { return misses_.load(std::memory_order_relaxed); }

 private:
  using Order = std::list<std::pair<K, V>>;
  int size_;
  EvictCallback onEvict_;
  Order order_;  // head: most recent; tail: least recent
  std::unordered_map<K, typename Order::iterator, Hash, KeyEqual> items_;
  mutable std::mutex mu_;
  std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> misses_{0};
};

}  // namespace valquin::cache
