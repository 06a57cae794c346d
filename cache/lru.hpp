#pragma once
// LRU<K, V>: a thread-safe least-recently-used cache.
//
//   LRU<std::string, int> cache(2);
//   cache.Add("a", 1); cache.Add("b", 2);
//   cache.Get("a");          // {1, true}; "a" is now the most recent
//   cache.Add("c", 3);       // evicts "b" (the least recent), gives true
//
// A capacity of 0 or less stores nothing and counts nothing. A cache may
// also be bounded in bytes: each entry then costs its bookkeeping
// (kEntryBytes) and what HeapBytes says its key and value hold elsewhere,
// and the least recent entries go until the total is within the budget.
//
//   LRU<std::string, int, std::hash<std::string>, std::equal_to<>, StringBytes> texts(
//       8192, 1 << 20);    // at most 8192 entries and 1 MiB
//
// Every operation takes the cache's mutex; the hit and miss counters are
// atomic so that they can be read without it. Entries form a doubly linked
// list from head (most recently used) to tail (least recently used); the
// map owns them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace valquin::cache {

// HeapBytes for entries that hold nothing outside themselves.
struct NoHeapBytes {
  // No bytes beyond the entry's own.
  template <class K, class V>
  std::size_t operator()(const K&, const V&) const noexcept {
    return 0;
  }
};

// HeapBytes for a std::string key: its characters when they do not fit in
// the string itself.
struct StringBytes {
  // The key's characters held on the heap.
  template <class V>
  std::size_t operator()(const std::string& key, const V&) const noexcept {
    return HeldBytes(key);
  }
  // What a string holds on the heap: nothing while it fits in its own
  // buffer, else its capacity and the terminating NUL.
  static std::size_t HeldBytes(const std::string& s) noexcept {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
  }
};

template <class K, class V, class Hash = std::hash<K>, class KeyEqual = std::equal_to<K>,
          class HeapBytes = NoHeapBytes>
// A thread-safe least-recently-used cache of at most a given number of
// entries and, if asked, of bytes.
class LRU {
 public:
  // Called with the evicted key and value, under the cache's mutex: it must
  // not call back into the same cache.
  using EvictCallback = std::function<void(const K&, const V&)>;

  // The map grows with its entries rather than reserving the capacity at
  // once: a short-lived program that caches a few dozen entries in a cache
  // of thousands would otherwise clear tens of kilobytes of buckets it never
  // uses. Growing rehashes only while the cache fills; entries are nodes and
  // keep their places.
  explicit LRU(int size, EvictCallback onEvict = {}) : size_(size), onEvict_(std::move(onEvict)) {}
  // At most size entries and maxBytes bytes, counted as Bytes counts them.
  LRU(int size, std::size_t maxBytes, EvictCallback onEvict = {})
      : size_(size), maxBytes_(maxBytes), onEvict_(std::move(onEvict)) {}
  LRU(const LRU&) = delete;
  LRU& operator=(const LRU&) = delete;

  // The value and true on a hit (the entry becomes the most recent); V{} and
  // false on a miss.
  std::pair<V, bool> Get(const K& key) { return find(key); }

  // The same for a key of another type that Hash and KeyEqual accept
  // (both transparent), so that a lookup need not build a K.
  template <class Q>
  requires requires {
    typename Hash::is_transparent;
    typename KeyEqual::is_transparent;
  }
  std::pair<V, bool> Get(const Q& key) { return find(key); }

  // Inserts or updates. A new key evicts the least recent entries first
  // when the cache is full (in entries or in bytes), and then gives true.
  // An entry that alone exceeds the byte budget is not stored, and the key's
  // older entry, if any, is evicted.
  bool Add(K key, V value) {
    if (size_ <= 0) return false;
    const std::size_t bytes = kEntryBytes + HeapBytes{}(key, value);
    std::lock_guard lock(mu_);
    if (maxBytes_ != 0 && bytes > maxBytes_) {
      if (auto it = items_.find(key); it != items_.end()) evict(&it->second);
      return false;
    }
    // One lookup serves both cases; a new entry joins at the head and the
    // tail (never the new entry, which fits alone) makes room afterwards,
    // which under the lock is the same as evicting first.
    auto [it, inserted] = items_.try_emplace(std::move(key));
    Entry* entry = &it->second;
    entry->value = std::move(value);
    bytes_ += bytes - entry->bytes;
    entry->bytes = bytes;
    if (!inserted) {
      moveToHead(entry);
    } else {
      entry->key = &it->first;
      pushHead(entry);
    }
    bool evicted = false;
    while (items_.size() > static_cast<std::size_t>(size_) ||
           (maxBytes_ != 0 && bytes_ > maxBytes_)) {
      evict(tail_);
      evicted = true;
    }
    return evicted;
  }

  // The number of entries; 0 for a cache of capacity 0 or less.
  int Len() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(items_.size());
  }

  // The bytes its entries take, as the budget counts them: kEntryBytes for
  // each and what HeapBytes says they hold elsewhere.
  std::size_t Bytes() const {
    std::lock_guard lock(mu_);
    return bytes_;
  }

  // Drops every entry without calling the eviction callback; the counters stay.
  void Purge() {
    std::lock_guard lock(mu_);
    items_.clear();
    head_ = tail_ = nullptr;
    bytes_ = 0;
  }

  // The capacity it was made with.
  int Capacity() const noexcept { return size_; }
  // The byte budget it was made with; 0 for none.
  std::size_t MaxBytes() const noexcept { return maxBytes_; }
  // Lookups that found their key, since the cache was made (Purge keeps the count).
  std::uint64_t Hits() const noexcept { return hits_.load(std::memory_order_relaxed); }
  // Lookups that did not.
  std::uint64_t Misses() const noexcept { return misses_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    const K* key = nullptr;  // the map's own key: map nodes never move
    V value{};
    std::size_t bytes = 0;  // what it counts against the budget
    Entry* prev = nullptr;  // towards head
    Entry* next = nullptr;  // towards tail
  };

 public:
  // What each entry costs besides what it holds elsewhere: its map node (the
  // key and the entry, the node's link and its stored hash), a bucket, and
  // the allocator's header.
  static constexpr std::size_t kEntryBytes =
      sizeof(std::pair<const K, Entry>) + 2 * sizeof(void*) + sizeof(void*) + 2 * sizeof(void*);

 private:
  template <class Q>
  std::pair<V, bool> find(const Q& key) {
    if (size_ <= 0) return {V{}, false};
    std::lock_guard lock(mu_);
    auto it = items_.find(key);
    if (it == items_.end()) {
      misses_.fetch_add(1, std::memory_order_relaxed);
      return {V{}, false};
    }
    hits_.fetch_add(1, std::memory_order_relaxed);
    moveToHead(&it->second);
    return {it->second.value, true};
  }

  // Under the mutex.
  void evict(Entry* e) {
    if (onEvict_) onEvict_(*e->key, e->value);
    unlink(e);
    bytes_ -= e->bytes;
    items_.erase(items_.find(*e->key));  // not erase(key): the key lives in the node
  }

  void unlink(Entry* e) noexcept {
    (e->prev ? e->prev->next : head_) = e->next;
    (e->next ? e->next->prev : tail_) = e->prev;
    e->prev = e->next = nullptr;
  }
  void pushHead(Entry* e) noexcept {
    e->prev = nullptr;
    e->next = head_;
    (head_ ? head_->prev : tail_) = e;
    head_ = e;
  }
  void moveToHead(Entry* e) noexcept {
    if (e == head_) return;
    unlink(e);
    pushHead(e);
  }

  int size_;
  std::size_t maxBytes_ = 0;
  std::size_t bytes_ = 0;  // under mu_
  std::unordered_map<K, Entry, Hash, KeyEqual> items_;
  Entry* head_ = nullptr;
  Entry* tail_ = nullptr;
  EvictCallback onEvict_;
  mutable std::mutex mu_;
  std::atomic<std::uint64_t> hits_{0};
  std::atomic<std::uint64_t> misses_{0};
};

}  // namespace valquin::cache
