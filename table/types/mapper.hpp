#pragma once
// Mapper<K, V>: the keyed map in which widths, cells and flags travel.
//
// A flat vector kept sorted by key: the maps are small (one entry per column)
// and copied into every line context, so one allocation per copy beats a tree.
// A missing key reads as V{} (0, false, an empty cell); an empty Mapper stands
// for an absent one everywhere.
//
//   Mapper<int, int> w{{0, 6}, {1, 12}};
//   w.Get(1) == 12; w.Get(7) == 0; w.SortedKeys() == {0, 1}

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace valquin::table {

template <class K, class V>
// A small map from keys to values, kept in ascending key order.
class Mapper {
 public:
  // An entry: a key and its value.
  using value_type = std::pair<K, V>;
  // Walks the entries in ascending key order.
  using const_iterator = typename std::vector<value_type>::const_iterator;

  Mapper() = default;
  // The entries given; of a key given twice, the last value stays.
  Mapper(std::initializer_list<value_type> items) {
    for (const auto& [k, v] : items) Set(k, v);
  }

  // The value at key, or V{} when there is none.
  V Get(const K& key) const {
    auto it = find(key);
    return it != items_.end() && it->first == key ? it->second : V{};
  }
  // A pointer to the value at key, or nullptr.
  const V* Find(const K& key) const {
    auto it = find(key);
    return it != items_.end() && it->first == key ? &it->second : nullptr;
  }
  // The same, for changing the value in place.
  V* Find(const K& key) {
    auto it = find(key);
    return it != items_.end() && it->first == key ? &it->second : nullptr;
  }
  // Whether key has an entry.
  bool Has(const K& key) const { return Find(key) != nullptr; }

  // Inserts or replaces.
  Mapper& Set(const K& key, V value) {
    // Appending in ascending order is the common case: no search, no shift.
    if (items_.empty() || items_.back().first < key) {
      items_.emplace_back(key, std::move(value));
      return *this;
    }
    auto it = find(key);
    if (it != items_.end() && it->first == key) {
      it->second = std::move(value);
    } else {
      items_.insert(it, value_type(key, std::move(value)));
    }
    return *this;
  }
  // The value at key, inserted as V{} when missing.
  V& operator[](const K& key) {
    if (V* v = Find(key)) return *v;
    Set(key, V{});
    return *Find(key);
  }
  // Removes the entry of key, if there is one.
  void Delete(const K& key) {
    auto it = find(key);
    if (it != items_.end() && it->first == key) items_.erase(it);
  }
  // Removes every entry.
  void Clear() noexcept { items_.clear(); }
  // Makes room for n entries without growing again.
  void Reserve(std::size_t n) { items_.reserve(n); }

  // The number of entries.
  int Len() const noexcept { return static_cast<int>(items_.size()); }
  // Whether there is none.
  bool Empty() const noexcept { return items_.empty(); }
  // The keys, in ascending order.
  std::vector<K> SortedKeys() const {
    std::vector<K> keys;
    keys.reserve(items_.size());
    for (const auto& item : items_) keys.push_back(item.first);
    return keys;
  }
  // Iteration runs in ascending key order.
  const_iterator begin() const noexcept { return items_.begin(); }
  // Past the last entry.
  const_iterator end() const noexcept { return items_.end(); }

  // Equal when both hold the same entries.
  friend bool operator==(const Mapper&, const Mapper&) = default;

 private:
  typename std::vector<value_type>::iterator find(const K& key) {
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const value_type& item, const K& k) { return item.first < k; });
  }
  const_iterator find(const K& key) const {
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const value_type& item, const K& k) { return item.first < k; });
  }

  std::vector<value_type> items_;
};

}  // namespace valquin::table
