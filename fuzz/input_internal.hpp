#pragma once
// Reading a fuzz input as a few parameters followed by a text.
//
// Texts handed to the code under test are views into buffers of exactly
// their size, so that reading one byte too far is caught by AddressSanitizer
// rather than landing in a neighbouring field or a terminating zero.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace valquin::fuzz {

// A heap buffer holding exactly the given bytes, and nothing after them.
class ExactText {
 public:
  explicit ExactText(std::string_view bytes)
      : data_(bytes.empty() ? nullptr : new char[bytes.size()]), size_(bytes.size()) {
    if (size_ != 0) std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
};

// Takes parameters off the front of the input; what is left is the text.
class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> data) : data_(data) {}

  // The next byte, or 0 once the input is used up.
  std::uint8_t Byte() {
    if (data_.empty()) return 0;
    const std::uint8_t b = data_.front();
    data_ = data_.subspan(1);
    return b;
  }
  // The next byte read as a signed number, -128 to 127.
  int SignedByte() { return static_cast<std::int8_t>(Byte()); }

  // Up to n of the next bytes.
  std::string_view Bytes(std::size_t n) {
    n = n < data_.size() ? n : data_.size();
    const std::string_view taken(reinterpret_cast<const char*>(data_.data()), n);
    data_ = data_.subspan(n);
    return taken;
  }

  // Everything left. It ends where the input ends, so it keeps the input's
  // exact-size guarantee.
  std::string_view Rest() {
    const std::string_view rest(reinterpret_cast<const char*>(data_.data()), data_.size());
    data_ = {};
    return rest;
  }

 private:
  std::span<const std::uint8_t> data_;
};

}  // namespace valquin::fuzz
