#pragma once
// The steps of the cell value conversion (table/convert.hpp): templates that
// Table's intake instantiates in the caller's code. Not the library's
// interface; they may change in any release.

#include "table/convert.hpp"

namespace valquin::table::detail {

// What a conversion needs from its table.
struct ConvertContext {
  const std::vector<std::string>* tags = nullptr;  // Behavior.Structs.Tags; nullptr: "json", "db"
  const Stringer* stringer = nullptr;              // the caller's conversion, if any
};

// The column names (through Title) and cell texts of a described struct.
struct RecordCells {
  // The column names, through Title.
  std::vector<std::string> names;
  // The cell texts, in the same order.
  std::vector<std::string> cells;
};

template <class T>
// The cell text of one value, by the first rule above that applies.
std::string convertToString(const T& value);
template <class T>
std::expected<std::vector<std::string>, Error> convertToStringer(const Stringer& stringer,
                                                                 const T& value);
template <class T>
std::expected<std::vector<std::string>, Error> convertItemToCells(const ConvertContext& ctx,
                                                                  const T& item);
template <class T>
std::expected<std::vector<std::string>, Error> convertCellsToStrings(const ConvertContext& ctx,
                                                                     T&& source);
template <class T>
RecordCells extractFieldsAndValuesFromStruct(const ConvertContext& ctx, const T& value);
template <class T>
bool isZeroValue(const T& value);

// ---- compiled helpers (convert.cpp) ----
std::string formatInteger(long long value);
std::string formatInteger(unsigned long long value);
std::string formatFloat(float value);
std::string formatFloat(double value);
std::string formatFloat(long double value);
std::string encodeCharacter(char32_t character);
std::string readerText(std::istream& in);
std::string typeName(const std::type_info& type);

// One described field, type-erased so that the tag and name handling is compiled once.
struct FieldOps {
  std::string (*text)(const void* value);
  bool (*zero)(const void* value);
};
struct FieldView {
  std::string_view name;
  std::string_view tag;
  const void* value;
  const FieldOps* ops;
};
enum class RecordPart { Names, Cells, Both };
RecordCells recordCells(std::span<const FieldView> fields, const std::vector<std::string>* tags,
                        RecordPart want);
std::string recordText(std::span<const FieldView> fields);
bool allZero(std::span<const FieldView> fields);

// ---- kinds of values ----
template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
struct SmartPointer : std::false_type {};
template <class T>
struct SmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct SmartPointer<std::unique_ptr<T, D>> : std::bool_constant<!std::is_array_v<T>> {};

template <class T>
concept CharPointer = std::is_pointer_v<T> &&
    (std::same_as<std::remove_cv_t<std::remove_pointer_t<T>>, char>);

template <class T>
concept TextLike =
    std::convertible_to<const T&, std::string_view> || std::convertible_to<const T&, std::string>;

template <class T>
concept ObjectPointer = (std::is_pointer_v<T> && std::is_object_v<std::remove_pointer_t<T>> &&
                         !std::is_void_v<std::remove_pointer_t<T>>) ||
                        SmartPointer<T>::value;

template <class T>
concept ByteElement =
    std::same_as<T, std::byte> || std::same_as<T, unsigned char> || std::same_as<T, char>;

template <class T>
concept ByteList = std::ranges::contiguous_range<const T> && std::ranges::sized_range<const T> &&
    ByteElement<std::remove_cv_t<std::ranges::range_value_t<const T>>>;

template <class T>
concept ErrorValue = std::derived_from<T, std::exception> || std::same_as<T, std::error_code> ||
    std::same_as<T, std::error_condition> || std::derived_from<T, Error>;

namespace adl {
// Poison pill: ordinary lookup finds this, so a to_string is taken only from the
// value's own namespaces.
void to_string() = delete;
template <class T>
concept HasToString = requires(const T& value) {
  { to_string(value) } -> std::convertible_to<std::string>;
};
}  // namespace adl

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

enum class Kind {
  Absent,
  Text,
  Character,
  Bool,
  Integer,
  Floating,
  Bytes,
  Optional,
  Format,
  Reader,
  ErrorText,
  Pointer,
  ToString,
  Stream,
  Enum,
  Record,
  List,
  None
};

template <class T>
consteval Kind kindOf() {
  if constexpr (std::same_as<T, std::nullptr_t> || std::same_as<T, std::nullopt_t>) {
    return Kind::Absent;
  } else if constexpr (TextLike<T>) {
    return Kind::Text;
  } else if constexpr (std::same_as<T, char> || std::same_as<T, char8_t> ||
                       std::same_as<T, char32_t>) {
    return Kind::Character;
  } else if constexpr (std::same_as<T, bool>) {
    return Kind::Bool;
  } else if constexpr ((std::integral<T> && !std::same_as<T, wchar_t> &&
                        !std::same_as<T, char16_t>) ||
                       std::same_as<T, std::byte>) {
    return Kind::Integer;
  } else if constexpr (std::floating_point<T>) {
    return Kind::Floating;
  } else if constexpr (ByteList<T>) {
    return Kind::Bytes;
  } else if constexpr (kIsOptional<T>) {
    return Kind::Optional;
  } else if constexpr (Formatter<T>) {
    return Kind::Format;
  } else if constexpr (std::derived_from<T, std::istream>) {
    return Kind::Reader;
  } else if constexpr (ErrorValue<T>) {
    return Kind::ErrorText;
  } else if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T> ||
                       SmartPointer<T>::value) {
    // Before the text forms: any pointer would print as an address through operator<<.
    return ObjectPointer<T> ? Kind::Pointer : Kind::None;
  } else if constexpr (adl::HasToString<T>) {
    return Kind::ToString;
  } else if constexpr (Streamable<T>) {
    return Kind::Stream;
  } else if constexpr (std::is_enum_v<T>) {
    return Kind::Enum;
  } else if constexpr (Described<T>) {
    return Kind::Record;
  } else if constexpr (std::ranges::input_range<const T>) {
    return Kind::List;
  } else {
    return Kind::None;
  }
}

template <class T>
inline constexpr bool kNoTextForm = false;

template <class T>
concept DescribedPointer =
    ObjectPointer<T> && Described<std::remove_cvref_t<decltype(*std::declval<const T&>())>>;

}  // namespace valquin::table::detail

namespace valquin::table {
// A value that convertToString accepts (its elements, fields or pointee are
// checked when converted).
template <class T>
concept CellValue = (detail::kindOf<std::remove_cvref_t<T>>() != detail::Kind::None);
}  // namespace valquin::table

namespace valquin::table::detail {

template <class T>
std::string fieldText(const void* value) {
  return convertToString(*static_cast<const T*>(value));
}
template <class T>
bool fieldZero(const void* value) {
  return isZeroValue(*static_cast<const T*>(value));
}
template <class T>
inline constexpr FieldOps kFieldOps{&fieldText<T>, &fieldZero<T>};

template <class T>
struct DescriptorOf;  // what kind of entry of a VALQUIN_DESCRIBE list T is
template <class Owner, class Member>
struct DescriptorOf<DescribedField<Owner, Member>> {
  static constexpr int kKind = 0;
};
template <class Owner, class Member>
struct DescriptorOf<DescribedEmbed<Owner, Member>> {
  static constexpr int kKind = 1;
  using Inner = Member;
};
template <class Owner, class Base>
struct DescriptorOf<DescribedBase<Owner, Base>> {
  static constexpr int kKind = 2;
  using Inner = Base;
};

// Appends the described fields of record, embedded ones flattened in place.
template <Described T>
void collectFields(const T& record, std::vector<FieldView>& out) {
  std::apply(
      [&](const auto&... entries) {
        (
            [&](const auto& entry) {
              using Entry = DescriptorOf<std::remove_cvref_t<decltype(entry)>>;
              if constexpr (Entry::kKind == 0) {
                const auto& member = record.*entry.member;
                using Member = std::remove_cvref_t<decltype(member)>;
                out.push_back(
                    FieldView{entry.name, entry.tag, std::addressof(member), &kFieldOps<Member>});
              } else {
                using Inner = typename Entry::Inner;
                static_assert(
                    Described<Inner>,
                    "an embedded struct or base must be described with VALQUIN_DESCRIBE too");
                if constexpr (Entry::kKind == 1) {
                  collectFields(record.*entry.member, out);
                } else {
                  collectFields(static_cast<const Inner&>(record), out);
                }
              }
            }(entries),
            ...);
      },
      valquinDescribe(static_cast<const T*>(nullptr)));
}

template <class T>
std::vector<FieldView> fieldsOf(const T& source) {
  std::vector<FieldView> fields;
  if constexpr (Described<T>) {
    collectFields(source, fields);
  } else if constexpr (DescribedPointer<T>) {
    if (source != nullptr) collectFields(*source, fields);
  }
  return fields;
}

template <class T>
std::vector<std::string> listCells(const T& list) {
  std::vector<std::string> cells;
  if constexpr (std::ranges::sized_range<const T>) cells.reserve(std::ranges::size(list));
  for (const auto& element : list) cells.push_back(convertToString(element));
  return cells;
}

template <class... Ts>
std::vector<std::string> eachToString(const Ts&... values) {
  std::vector<std::string> cells;
  cells.reserve(sizeof...(Ts));
  (cells.push_back(convertToString(values)), ...);
  return cells;
}

// A single header value: a list gives its elements, anything else one cell.
template <class T>
std::vector<std::string> processVariadic(T&& value) {
  using V = std::remove_cvref_t<T>;
  constexpr Kind kKind = kindOf<V>();
  if constexpr (std::same_as<V, std::vector<std::string>>) {
    return std::vector<std::string>(std::forward<T>(value));  // moved when given as an rvalue
  } else if constexpr (kKind == Kind::List || kKind == Kind::Bytes) {
    return listCells(value);
  } else {
    return eachToString(value);
  }
}

template <class... Ts>
constexpr bool kNoConstStream = (!(std::derived_from<std::remove_cvref_t<Ts>, std::istream> &&
                                   std::is_const_v<std::remove_reference_t<Ts>>)&&...);

// The zero value of a field, for ",omitempty": empty texts, lists and optionals,
// null pointers, 0, false, a clear error_code, a struct whose described fields
// are all zero, or a value equal to T{}. A type with none of these is never zero.
template <class T>
bool isZeroValue(const T& value) {
  using detail::Kind;
  constexpr Kind kKind = detail::kindOf<T>();
  if constexpr (kKind == Kind::Absent) {
    return true;
  } else if constexpr (kKind == Kind::Text) {
    if constexpr (detail::CharPointer<T>) {
      return value == nullptr || *value == '\0';
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
      return std::string_view(value).empty();
    } else {
      return std::string(value).empty();
    }
  } else if constexpr (kKind == Kind::Character || kKind == Kind::Bool || kKind == Kind::Integer ||
                       // the last resort below tests the same way; the chain's
                       // order decides a type's kind, so the two stay apart
                       // NOLINTNEXTLINE(bugprone-branch-clone)
                       kKind == Kind::Floating || kKind == Kind::Enum) {
    return value == T{};
  } else if constexpr (kKind == Kind::Optional) {
    return !value.has_value();
  } else if constexpr (kKind == Kind::Pointer) {
    return value == nullptr;
  } else if constexpr (std::same_as<T, std::error_code> || std::same_as<T, std::error_condition>) {
    return !value;
  } else if constexpr (kKind == Kind::Record) {
    return detail::allZero(detail::fieldsOf(value));
  } else if constexpr (kKind == Kind::Bytes || kKind == Kind::List) {
    return std::ranges::begin(value) == std::ranges::end(value);
  } else if constexpr (std::equality_comparable<T> && std::default_initializable<T>) {
    return value == T{};
  } else {
    return false;
  }
}

template <class T>
std::string convertToString(const T& value) {
  using detail::Kind;
  constexpr Kind kKind = detail::kindOf<T>();
  if constexpr (kKind == Kind::Absent) {
    return {};
  } else if constexpr (kKind == Kind::Text) {
    if constexpr (detail::CharPointer<T>) {
      return value == nullptr ? std::string() : std::string(value);
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else {
      return std::string(value);
    }
  } else if constexpr (kKind == Kind::Character) {
    if constexpr (std::same_as<T, char32_t>) {
      return detail::encodeCharacter(value);
    } else {
      return std::string(1, static_cast<char>(value));
    }
  } else if constexpr (kKind == Kind::Bool) {
    return value ? "true" : "false";
  } else if constexpr (kKind == Kind::Integer) {
    if constexpr (std::same_as<T, std::byte>) {
      return detail::formatInteger(std::to_integer<unsigned long long>(value));
    } else if constexpr (std::is_signed_v<T>) {
      return detail::formatInteger(static_cast<long long>(value));
    } else {
      return detail::formatInteger(static_cast<unsigned long long>(value));
    }
  } else if constexpr (kKind == Kind::Floating) {
    return detail::formatFloat(value);
  } else if constexpr (kKind == Kind::Bytes) {
    const auto* data = reinterpret_cast<const char*>(std::ranges::data(value));
    return std::string(data, std::ranges::size(value));
  } else if constexpr (kKind == Kind::Optional) {
    return value.has_value() ? convertToString(*value) : std::string();
  } else if constexpr (kKind == Kind::Format) {
    return std::string(value.Format());
  } else if constexpr (kKind == Kind::Reader) {
    // The stream was handed over to be read for its cell; reading needs it non-const.
    return detail::readerText(const_cast<T&>(value));
  } else if constexpr (kKind == Kind::ErrorText) {
    if constexpr (std::derived_from<T, std::exception>) {
      return value.what();
    } else if constexpr (std::derived_from<T, Error>) {
      return value.What();
    } else {
      return value.message();
    }
  } else if constexpr (kKind == Kind::Pointer) {
    return value == nullptr ? std::string() : convertToString(*value);
  } else if constexpr (kKind == Kind::ToString) {
    using detail::adl::to_string;
    return std::string(to_string(value));
  } else if constexpr (kKind == Kind::Stream) {
    std::ostringstream out;
    out << value;
    return std::move(out).str();
  } else if constexpr (kKind == Kind::Enum) {
    return convertToString(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (kKind == Kind::Record) {
    return detail::recordText(detail::fieldsOf(value));
  } else if constexpr (kKind == Kind::List) {
    std::string text = "[";
    bool first = true;
    for (const auto& element : value) {
      if (!first) text += ' ';
      first = false;
      text += convertToString(element);
    }
    text += ']';
    return text;
  } else {
    static_assert(
        detail::kNoTextForm<T>,
        "this type has no text form for a table cell: give it a Format() member, an ADL "
        "to_string(value), an operator<< to std::ostream, or describe it with VALQUIN_DESCRIBE");
    return {};
  }
}
// The stringer's cells for value, or the error that value's type is not the one it takes.
template <class T>
std::expected<std::vector<std::string>, Error> convertToStringer(const Stringer& stringer,
                                                                 const T& value) {
  if (!stringer.Takes<T>()) {
    return Fail("input type " + detail::typeName(typeid(T)) +
                " cannot be passed to table stringer expecting " +
                detail::typeName(stringer.InputType()));
  }
  return stringer.call(std::addressof(value));
}

// Column names and cells of a described struct or a pointer to one; nothing for
// a null pointer or any other value.
template <class T>
RecordCells extractFieldsAndValuesFromStruct(const ConvertContext& ctx, const T& value) {
  return detail::recordCells(detail::fieldsOf(value), ctx.tags, detail::RecordPart::Both);
}

// A single value that is not a list, nor a Formatter, nor a type with a text form.
template <class T>
std::expected<std::vector<std::string>, Error> convertItemToCells(const ConvertContext& ctx,
                                                                  const T& item) {
  if (ctx.stringer != nullptr) {
    // A value the stringer does not take goes on to the ordinary ways, which
    // always give cells: its error never reaches the caller from here.
    if (auto cells = convertToStringer(*ctx.stringer, item)) return cells;
  }
  if constexpr (Described<T> || detail::DescribedPointer<T>) {
    return detail::recordCells(detail::fieldsOf(item), ctx.tags, detail::RecordPart::Cells).cells;
  } else {
    std::vector<std::string> cells;
    cells.push_back(convertToString(item));
    return cells;
  }
}

// The cells of one row source (the single value given to Append).
template <class T>
std::expected<std::vector<std::string>, Error> convertCellsToStrings(const ConvertContext& ctx,
                                                                     T&& source) {
  using V = std::remove_cvref_t<T>;
  using detail::Kind;
  constexpr Kind kKind = detail::kindOf<V>();
  if constexpr (kKind == Kind::Absent) {
    return std::vector<std::string>(1);
  } else if constexpr (std::same_as<V, std::vector<std::string>>) {
    return std::vector<std::string>(std::forward<T>(source));  // moved when given as an rvalue
  } else if constexpr (kKind == Kind::List || kKind == Kind::Bytes) {
    return detail::listCells(source);
  } else if constexpr (kKind == Kind::Format || kKind == Kind::ToString || kKind == Kind::Stream) {
    return detail::eachToString(source);
  } else {
    return convertItemToCells(ctx, source);
  }
}

// The header cells of the values given to Header.
template <class... Ts>
std::expected<std::vector<std::string>, Error> convertHeaderCells(const ConvertContext&,
                                                                  Ts&&... values) {
  static_assert(detail::kNoConstStream<Ts...>,
                "a stream is read to make its cell: pass it non-const");
  if constexpr (sizeof...(Ts) == 1) {
    return detail::processVariadic(std::forward<Ts>(values)...);
  } else {
    return detail::eachToString(values...);
  }
}

// The cells of the row given to Append.
template <class... Ts>
std::expected<std::vector<std::string>, Error> convertRowCells(const ConvertContext& ctx,
                                                               Ts&&... values) {
  static_assert(detail::kNoConstStream<Ts...>,
                "a stream is read to make its cell: pass it non-const");
  if constexpr (sizeof...(Ts) == 1) {
    return convertCellsToStrings(ctx, std::forward<Ts>(values)...);
  } else {
    return detail::eachToString(values...);
  }
}

// The column names of a row source that is a described struct (or a pointer to
// one), for the automatic header; empty for anything else.
template <class... Ts>
std::vector<std::string> rowSourceColumnNames(const ConvertContext& ctx, const Ts&... values) {
  if constexpr (sizeof...(Ts) == 1) {
    return detail::recordCells(detail::fieldsOf(values...), ctx.tags, detail::RecordPart::Names)
        .names;
  } else {
    return {};
  }
}

}  // namespace valquin::table::detail
