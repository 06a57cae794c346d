#pragma once
// Conversion of the values given to Table::Header and Table::Append into cell
// texts. (Temporary minimal version: texts, lists of texts and numbers.)

#include <concepts>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "table/types/error.hpp"

namespace valquin::table {

class Stringer;

// What a conversion needs from its table.
struct ConvertContext {
  const std::vector<std::string>* tags = nullptr;  // Behavior.Structs.Tags
  const Stringer* stringer = nullptr;              // the caller's conversion, if any
};

template <class T>
std::string convertToString(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<T>) {
    return std::to_string(value);
  } else {
    static_assert(sizeof(T) == 0, "this type has no text form for a table cell");
  }
}

template <class... Ts>
std::expected<std::vector<std::string>, Error> convertHeaderCells(const ConvertContext&, Ts&&... values) {
  if constexpr (sizeof...(Ts) == 1 && (std::is_same_v<std::remove_cvref_t<Ts>, std::vector<std::string>> && ...)) {
    return std::vector<std::string>(std::forward<Ts>(values)...);
  } else {
    return std::vector<std::string>{convertToString(values)...};
  }
}

template <class... Ts>
std::expected<std::vector<std::string>, Error> convertRowCells(const ConvertContext& ctx, Ts&&... values) {
  return convertHeaderCells(ctx, std::forward<Ts>(values)...);
}

template <class... Ts>
std::vector<std::string> rowSourceColumnNames(const ConvertContext&, const Ts&...) {
  return {};
}

}  // namespace valquin::table
