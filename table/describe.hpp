#pragma once
// Describing a caller's struct so that a table can take it as a row: one cell
// per described field, and (for the automatic header) one column name each.
//
//   struct Address { std::string City; };
//   struct Person : Address {
//     std::string Name;
//     int Age = 0;
//     std::string Password;
//   };
//   VALQUIN_DESCRIBE(Person,
//       VALQUIN_BASE(Address),                                 // City, in place
//       VALQUIN_FIELD(Name, R"(json:"full_name" db:"name")"),  // column "FULL NAME"
//       VALQUIN_FIELD(Age, R"(json:"age,omitempty")"),         // 0 gives an empty cell
//       VALQUIN_FIELD(Password, R"(json:"-")"));               // never a column
//
// Write VALQUIN_DESCRIBE at namespace scope in the struct's own namespace (it
// declares a function found by argument-dependent lookup). Only what is listed
// is shown, in the order listed; a field named in it must be accessible there,
// so private members stay out of tables.
//
// A tag is a list of key:"value" pairs separated by spaces. The table looks up
// its tag keys ("json", then "db", unless configured otherwise) in order and
// uses the first non-empty value: "-" leaves the field out; otherwise the text
// before the first "," is the column name, and ",omitempty" gives an empty cell
// while the field holds its zero value. Without a value the field's own name is
// the column name. Column names are shown through Title ("full_name" ->
// "FULL NAME").
//
// The tags shape rows and column names only: where a described struct is
// itself one value (a field of another struct, or given to Header) its text is
// "{" all its listed field texts, spaced "}".
//
// A class template describes itself with a function template in the same form:
//   template <class T>
//   constexpr auto valquinDescribe(const Box<T>*) {
//     using ValquinDescribed = Box<T>;
//     return std::make_tuple(VALQUIN_FIELD(Value));
//   }
//
// VALQUIN_EMBED(member) flattens a member struct's described fields into the
// place of the member, and VALQUIN_BASE(Base) does the same for a base class;
// both need the inner struct to be described too.

#include <string_view>
#include <tuple>
#include <type_traits>

namespace valquin::table {

// A plain field: its name as written in the struct, the member, and its tag.
template <class Owner, class Member>
struct DescribedField {
  // The field's name as written in the struct.
  std::string_view name;
  // The member.
  Member Owner::*member;
  // Its tag; empty when it has none.
  std::string_view tag;
};

// A member struct whose fields stand in its place.
template <class Owner, class Member>
struct DescribedEmbed {
  // The member struct.
  Member Owner::*member;
};

// A base class whose fields stand in its place.
template <class Owner, class Base>
struct DescribedBase {};

// A plain field, as VALQUIN_FIELD lists it.
template <class Owner, class Member>
constexpr DescribedField<Owner, Member> describeField(std::string_view name, Member Owner::*member,
                                                      std::string_view tag = {}) {
  return {name, member, tag};
}

// A member struct, as VALQUIN_EMBED lists it.
template <class Owner, class Member>
constexpr DescribedEmbed<Owner, Member> describeEmbed(Member Owner::*member) {
  return {member};
}

// A base class, as VALQUIN_BASE lists it; Base must be a base of Owner.
template <class Owner, class Base>
constexpr DescribedBase<Owner, Base> describeBase() {
  static_assert(std::is_base_of_v<Base, Owner>,
                "VALQUIN_BASE names a class that is not a base of the struct");
  return {};
}

// A struct described by VALQUIN_DESCRIBE.
template <class T>
concept Described = std::is_class_v<T> && requires(const T* record) {
  valquinDescribe(record);
};

}  // namespace valquin::table

// Describes Type by the VALQUIN_FIELD, VALQUIN_EMBED and VALQUIN_BASE entries
// that follow it (see the top of this header).
#define VALQUIN_DESCRIBE(Type, ...)                              \
  [[maybe_unused]] constexpr auto valquinDescribe(const Type*) { \
    using ValquinDescribed [[maybe_unused]] = Type;              \
    return ::std::make_tuple(__VA_ARGS__);                       \
  }

// VALQUIN_FIELD(member) or VALQUIN_FIELD(member, tag)
#define VALQUIN_FIELD(member, ...) \
  ::valquin::table::describeField(#member, &ValquinDescribed::member __VA_OPT__(, ) __VA_ARGS__)

// A member struct whose described fields stand in its place.
#define VALQUIN_EMBED(member) ::valquin::table::describeEmbed(&ValquinDescribed::member)

// A base class whose described fields stand in its place.
#define VALQUIN_BASE(Base) ::valquin::table::describeBase<ValquinDescribed, Base>()
