/*
 * Runs each value kind through the cell conversion and checks the texts, rows, headers and column
 * names that come out. The types in convert_test each reach a different rule: a Format() member,
 * an ADL to_string, an operator<<, an enumeration, described structs with tags, and a stream
 * buffer that throws. `row` and `header` call the same entry points Table's intake calls and turn
 * a failed conversion into a mismatching cell. Most tests are case tables traced with
 * SCOPED_TRACE, so one failing value names itself.
 */
#include "table/convert.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "table/describe.hpp"

namespace convert_test {

struct Price {
  int cents = 0;
  std::string Format() const { return "¥" + std::to_string(cents) + "c"; }
};

struct Code {
  int n = 0;
};
// Found only by argument-dependent lookup from convert_test, because the deleted to_string in
// detail::adl hides any other candidate; Code{9} gives "C-9".
std::string to_string(const Code& code) { return "C-" + std::to_string(code.n); }

struct Point {
  int x = 0;
  int y = 0;
};
// Reached through the Stream kind, since Point has neither Format() nor to_string; Point{1, 2}
// gives "(1,2)".
std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << '(' << p.x << ',' << p.y << ')';
}

// Converted as its underlying integer, so Level::High gives "7", not a name.
enum class Level { Low = 1, High = 7 };

// Has no text form, so CellValue<NoForm> is false and convertToString would fail to compile.
struct NoForm {};

struct Address {
  std::string City;
  std::string Zip;
};
// The Zip tag names the column "ZIP CODE" under the default keys and blanks the cell when Zip is
// empty.
VALQUIN_DESCRIBE(Address, VALQUIN_FIELD(City), VALQUIN_FIELD(Zip, R"(json:"zip_code,omitempty")"))

struct Audit {
  std::string CreatedBy;
};
// Only a db key, so with the default keys "json" then "db" the column is still named "CREATED BY".
VALQUIN_DESCRIBE(Audit, VALQUIN_FIELD(CreatedBy, R"(db:"created_by")"))

struct Person : Audit {
  // Under the default keys json wins ("FULL NAME"); with db listed first the column is "NAME".
  std::string Name;
  // With omitempty, an Age of 0 gives an empty cell; the column itself stays.
  int Age = 0;
  // json:"-" drops the column under the default keys; it comes back only when no listed key
  // matches.
  std::string Password;
  // Embedded, so City and Zip become columns of Person in place, not one "{…}" cell.
  Address Home;
  // An empty name with omitempty keeps the field name "SCORE"; only a missing value counts as
  // empty, not 0.0.
  std::optional<double> Score;
  std::vector<int> Tags;
  // An empty json name falls through to the db key, giving "NICK NAME".
  std::string Nick;
};
// clang-format off
VALQUIN_DESCRIBE(Person,
                 VALQUIN_BASE(Audit),
                 VALQUIN_FIELD(Name, R"(json:"full_name" db:"name")"),
                 VALQUIN_FIELD(Age, R"(json:"age,omitempty")"),
                 VALQUIN_FIELD(Password, R"(json:"-")"),
                 VALQUIN_EMBED(Home),
                 VALQUIN_FIELD(Score, R"(json:",omitempty")"),
                 VALQUIN_FIELD(Tags, R"(json:"tags,omitempty")"),
                 VALQUIN_FIELD(Nick, R"(json:"" db:"nick_name")"))
// clang-format on

struct Blank {};
// Described with no fields: a row from it has no cells.
VALQUIN_DESCRIBE(Blank)

struct OddTags {
  // The names this struct gets, checked in TagsThatAreNotWellFormed, are "A 1", "B\"Q", "C", "D"
  // and "-".
  int A = 1;
  int B = 2;
  int C = 3;
  int D = 4;
  int E = 5;
};
// clang-format off
VALQUIN_DESCRIBE(OddTags,
                 VALQUIN_FIELD(A, R"(  xjson:"no" json:"a_1")"),  // keys match whole
                 VALQUIN_FIELD(B, R"(json:"b\"q")"),              // escaped quote
                 VALQUIN_FIELD(C, R"(:"x" json:"c_c")"),          // a malformed pair ends the scan
                 VALQUIN_FIELD(D, R"(json:"d)"),                  // no closing quote
                 VALQUIN_FIELD(E, R"(json:"-," db:"e")"))         // "-," names a column "-"
// clang-format on

// A buffer that fails the way a broken disk or socket would.
class FailingBuffer : public std::streambuf {
 protected:
  // Every read attempt throws; the conversion reports the exception's message as the cell text
  // instead of letting it escape.
  int_type underflow() override { throw std::runtime_error("device gone"); }
};

}  // namespace convert_test

namespace valquin::table {
namespace {

// The conversion steps Table's intake instantiates.
using detail::convertCellsToStrings;
using detail::ConvertContext;
using detail::convertHeaderCells;
using detail::convertItemToCells;
using detail::convertRowCells;
using detail::convertToString;
using detail::convertToStringer;
using detail::extractFieldsAndValuesFromStruct;
using detail::isZeroValue;
using detail::RecordCells;
using detail::rowSourceColumnNames;

using convert_test::Address;
using convert_test::Blank;
using convert_test::Code;
using convert_test::Level;
using convert_test::NoForm;
using convert_test::Person;
using convert_test::Point;
using convert_test::Price;
using Cells = std::vector<std::string>;

// CellValue tests only the kind of the top-level type, so a list of Points passes on the strength
// of its element being checked later.
static_assert(CellValue<int> && CellValue<Person> && CellValue<std::vector<Point>> &&
              CellValue<Price>);
// A void pointer and a function pointer are not ObjectPointer, so they are Kind::None, and wchar_t
// is left out of the Character and Integer kinds.
static_assert(!CellValue<NoForm> && !CellValue<void (*)()> && !CellValue<void*> &&
              !CellValue<wchar_t>);

// Zero and empty values are chosen on purpose: Age 0, an empty Zip, no Score and no Tags are all
// blanked under omitempty, while Password is dropped by its "-" tag.
Person samplePerson() {
  Person p;
  p.CreatedBy = "ops";
  p.Name = "Li Wei";
  p.Age = 0;
  p.Password = "secret";
  p.Home = {"Beijing", ""};
  p.Tags = {};
  p.Nick = "wei";
  return p;
}

// value_or puts "<error>" in place of a failed conversion, so an error shows up as a cell mismatch
// after EXPECT_TRUE has already flagged it.
template <class... Ts>
Cells row(const ConvertContext& ctx, Ts&&... values) {
  auto cells = convertRowCells(ctx, std::forward<Ts>(values)...);
  EXPECT_TRUE(cells.has_value());
  return cells.value_or(Cells{"<error>"});
}

// Headers take no tags or stringer, so an empty context is enough.
template <class... Ts>
Cells header(Ts&&... values) {
  auto cells = convertHeaderCells(ConvertContext{}, std::forward<Ts>(values)...);
  EXPECT_TRUE(cells.has_value());
  return cells.value_or(Cells{"<error>"});
}

struct TextCase {
  const char* what;
  std::string got;
  std::string want;
};

// The record text ignores tags: Password appears, and the empty Zip and missing Score leave empty
// texts between single spaces, which makes the three spaces before "[]".
TEST(ConvertToString, EveryKindOfValue) {
  const char* nullText = nullptr;
  int five = 5;
  std::shared_ptr<int> noInt;
  const std::vector<std::byte> bytes{std::byte{'h'}, std::byte{'i'}};
  const std::vector<std::uint8_t> octets{'o', 'k'};
  // Surrogates such as 0xD800 and values past 0x10FFFF encode as U+FFFD, and double max is checked
  // by prefix and length because it prints as all 309 digits.
  const TextCase cases[] = {
      {"string", convertToString(std::string("abc")), "abc"},
      {"string_view", convertToString(std::string_view("a b")), "a b"},
      {"char pointer", convertToString("lit"), "lit"},
      {"null char pointer", convertToString(nullText), ""},
      {"char", convertToString('x'), "x"},
      {"char32_t", convertToString(U'中'), "中"},
      {"char32_t outside the plane", convertToString(U'\U0001F600') + convertToString(U'é'), "😀é"},
      {"char32_t not a character",
       convertToString(char32_t{0xD800}) + convertToString(char32_t{0x110000}), "\uFFFD\uFFFD"},
      {"bool", convertToString(true) + convertToString(false), "truefalse"},
      {"int", convertToString(-42), "-42"},
      {"int64 min", convertToString(std::numeric_limits<std::int64_t>::min()),
       "-9223372036854775808"},
      {"uint64 max", convertToString(std::numeric_limits<std::uint64_t>::max()),
       "18446744073709551615"},
      {"int8", convertToString(std::int8_t{-5}), "-5"},
      {"uint8", convertToString(std::uint8_t{200}), "200"},
      {"byte", convertToString(std::byte{7}), "7"},
      {"0.1", convertToString(0.1), "0.1"},
      {"1e21", convertToString(1e21), "1000000000000000000000"},
      {"small", convertToString(1.5e-7), "0.00000015"},
      {"float 0.1", convertToString(0.1f), "0.1"},
      {"negative", convertToString(-2.5), "-2.5"},
      {"whole double", convertToString(3.0), "3"},
      {"double max",
       convertToString(std::numeric_limits<double>::max()).substr(0, 6) + "/" +
           std::to_string(convertToString(std::numeric_limits<double>::max()).size()),
       "179769/309"},
      {"long double", convertToString(0.25L), "0.25"},
      {"byte list", convertToString(bytes), "hi"},
      {"uint8 list", convertToString(octets), "ok"},
      {"empty optional", convertToString(std::optional<int>{}), ""},
      {"optional", convertToString(std::optional<double>{2.5}), "2.5"},
      {"nullptr", convertToString(nullptr), ""},
      {"nullopt", convertToString(std::nullopt), ""},
      {"Format", convertToString(Price{1234}), "¥1234c"},
      {"ADL to_string", convertToString(Code{9}), "C-9"},
      {"operator<<", convertToString(Point{1, 2}), "(1,2)"},
      {"error_code", convertToString(std::make_error_code(std::errc::no_such_file_or_directory)),
       "No such file or directory"},
      {"exception", convertToString(std::runtime_error("boom")), "boom"},
      {"engine error", convertToString(Error("outer", Error("inner"))), "outer: inner"},
      {"pointer", convertToString(&five), "5"},
      {"null smart pointer", convertToString(noInt), ""},
      {"unique_ptr", convertToString(std::make_unique<std::string>("owned")), "owned"},
      {"enum", convertToString(Level::High), "7"},
      {"list", convertToString(std::vector<int>{1, 2, 3}), "[1 2 3]"},
      {"nested list", convertToString(std::vector<std::vector<bool>>{{true}, {}}), "[[true] []]"},
      {"record", convertToString(Address{"Xi'an", "710000"}), "{Xi'an 710000}"},
      {"record with base and embed", convertToString(samplePerson()),
       "{ops Li Wei 0 secret Beijing   [] wei}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

// Goes through row, so a single stream reaches convertToString by way of convertItemToCells; it
// must be non-const to pass kNoConstStream.
TEST(ConvertToString, ReaderTakesAtMost512Bytes) {
  struct Case {
    const char* what;
    std::string content;
    std::string want;
  };
  const std::string long600(600, 'a');
  const std::string exact512(512, 'b');
  // Exactly 512 bytes still gets "…": the marker follows any read that filled 512 bytes, whether
  // or not more remained.
  const Case cases[] = {
      {"over 512", long600, std::string(512, 'a') + "…"},
      {"exactly 512", exact512, exact512 + "…"},
      {"short", "short text\n", "short text\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.content);
    EXPECT_EQ(row(ConvertContext{}, in), Cells{c.want});
  }
}

TEST(ConvertToString, ReaderFailureBecomesTheCellText) {
  convert_test::FailingBuffer failing;
  std::istream broken(&failing);
  EXPECT_EQ(convertToString(broken), "[reader error: device gone]");

  // The caller's own exception mask is restored and does not escape either.
  convert_test::FailingBuffer failing2;
  std::istream masked(&failing2);
  // A stream that throws on failbit fails the same way, and its exception mask is found unchanged
  // afterwards.
  masked.exceptions(std::ios::failbit);
  EXPECT_EQ(convertToString(masked), "[reader error: device gone]");
  EXPECT_EQ(masked.exceptions(), std::ios::failbit);

  // A file that failed to open gives a reader-error cell rather than an empty one.
  std::ifstream missing("/nonexistent/valquin/convert-test");
  EXPECT_EQ(convertToString(missing), "[reader error: iostream error]");

  // A stream already at its end gives "", not an error: reaching the end is not a failure.
  std::istringstream drained("xy");
  std::string sink;
  drained >> sink;  // leaves the stream at its end
  EXPECT_EQ(convertToString(drained), "");
}

// A byte list as the single row source gives one decimal cell per byte, while convertToString of
// the same list gives its bytes as text.
TEST(ConvertRowCells, RowSources) {
  const ConvertContext ctx;
  const std::array<std::string_view, 2> views{"a", "b"};
  const std::int64_t wide[] = {-1, 9000000000};
  const std::vector<std::string> texts{"x", "y"};
  const Person person = samplePerson();
  const Person* nullPerson = nullptr;
  std::vector<Address> addresses{{"A", "1"}, {"B", ""}};
  struct Case {
    const char* what;
    Cells got;
    Cells want;
  };
  const Case cases[] = {
      {"no values", row(ctx), {}},
      {"one text", row(ctx, "only"), {"only"}},
      {"several values",
       row(ctx, "a", 1, 2.5, true, Price{5}, nullptr),
       {"a", "1", "2.5", "true", "¥5c", ""}},
      {"absent", row(ctx, nullptr), {""}},
      {"list of texts, kept", row(ctx, texts), {"x", "y"}},
      {"array of views", row(ctx, views), {"a", "b"}},
      {"span of int64", row(ctx, std::span<const std::int64_t>(wide)), {"-1", "9000000000"}},
      {"floats", row(ctx, std::vector<double>{0.1, 1e21}), {"0.1", "1000000000000000000000"}},
      {"bools", row(ctx, std::vector<bool>{true, false}), {"true", "false"}},
      {"bytes in decimal", row(ctx, std::vector<std::uint8_t>{0, 65, 255}), {"0", "65", "255"}},
      {"std::byte list",
       row(ctx, std::vector<std::byte>{std::byte{1}, std::byte{200}}),
       {"1", "200"}},
      {"Formatters", row(ctx, std::vector<Price>{{100}, {250}}), {"¥100c", "¥250c"}},
      {"text forms", row(ctx, std::vector<Point>{{1, 2}}), {"(1,2)"}},
      {"optionals", row(ctx, std::vector<std::optional<int>>{1, std::nullopt}), {"1", ""}},
      {"single Formatter", row(ctx, Price{7}), {"¥7c"}},
      {"single text form", row(ctx, Code{3}), {"C-3"}},
      {"single error", row(ctx, std::runtime_error("lost")), {"lost"}},
      {"single number", row(ctx, 12), {"12"}},
      {"record", row(ctx, person), {"ops", "Li Wei", "", "Beijing", "", "", "", "wei"}},
      {"pointer to record", row(ctx, &person), {"ops", "Li Wei", "", "Beijing", "", "", "", "wei"}},
      {"null pointer to record", row(ctx, nullPerson), {}},
      {"record without fields", row(ctx, Blank{}), {}},
      {"list of records", row(ctx, addresses), {"{A 1}", "{B }"}},
  };
  // "record" gives eight cells: Password is dropped and the omitempty fields stay as empty cells,
  // so the columns keep their places; a null pointer to a record gives no cells.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(ConvertRowCells, RecordFieldsByTagsAndOmitEmpty) {
  Person filled = samplePerson();
  filled.Age = 31;
  filled.Home.Zip = "100000";
  filled.Score = 0.0;  // present, so not empty even though it is zero
  filled.Tags = {4, 5};
  const std::vector<std::string> dbFirst{"db", "json"};
  const std::vector<std::string> unknown{"yaml"};
  struct Case {
    const char* what;
    const std::vector<std::string>* tags;
    Cells wantNames;
    Cells wantCells;
  };
  // Column names go through Title: the tag or field name is upper-cased with '_' turned into a
  // space, and camel case is not split ("CreatedBy" gives "CREATEDBY").
  const Case cases[] = {
      {"default keys",
       nullptr,
       {"CREATED BY", "FULL NAME", "AGE", "CITY", "ZIP CODE", "SCORE", "TAGS", "NICK NAME"},
       {"ops", "Li Wei", "31", "Beijing", "100000", "0", "[4 5]", "wei"}},
      {"db first",
       &dbFirst,
       {"CREATED BY", "NAME", "AGE", "CITY", "ZIP CODE", "SCORE", "TAGS", "NICK NAME"},
       {"ops", "Li Wei", "31", "Beijing", "100000", "0", "[4 5]", "wei"}},
      {"no key matches: field names, nothing skipped or omitted",
       &unknown,
       {"CREATEDBY", "NAME", "AGE", "PASSWORD", "CITY", "ZIP", "SCORE", "TAGS", "NICK"},
       {"ops", "Li Wei", "31", "secret", "Beijing", "100000", "0", "[4 5]", "wei"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same tag list drives the names, the cells and the automatic header, so the three checks
    // below must agree.
    const ConvertContext ctx{.tags = c.tags};
    const RecordCells got = extractFieldsAndValuesFromStruct(ctx, filled);
    EXPECT_EQ(got.names, c.wantNames);
    EXPECT_EQ(got.cells, c.wantCells);
    EXPECT_EQ(row(ctx, filled), c.wantCells);
    EXPECT_EQ(rowSourceColumnNames(ctx, filled), c.wantNames);
  }
}

TEST(ConvertRowCells, TagsThatAreNotWellFormed) {
  const RecordCells got =
      extractFieldsAndValuesFromStruct(ConvertContext{}, convert_test::OddTags{});
  // C's name comes from its field name because the scan stopped at the malformed pair, and D's
  // unclosed quote leaves the field name too; the cells are unaffected.
  EXPECT_EQ(got.names, (Cells{"A 1", "B\"Q", "C", "D", "-"}));
  EXPECT_EQ(got.cells, (Cells{"1", "2", "3", "4", "5"}));
}

TEST(ConvertRowCells, ColumnNamesOnlyForASingleRecord) {
  const ConvertContext ctx;
  const Person person = samplePerson();
  const Person* nullPerson = nullptr;
  const auto shared = std::make_shared<Address>(Address{"C", "2"});
  // Eight, not nine: Password is skipped under the default keys.
  EXPECT_EQ(rowSourceColumnNames(ctx, &person).size(), 8U);
  // A shared_ptr to a record is a DescribedPointer, so it gives names as a raw pointer does.
  EXPECT_EQ(rowSourceColumnNames(ctx, shared), (Cells{"CITY", "ZIP CODE"}));
  EXPECT_EQ(rowSourceColumnNames(ctx, nullPerson), Cells{});
  // Two values, a list or a number are not a single record source, so no automatic header comes
  // from them.
  EXPECT_EQ(rowSourceColumnNames(ctx, person, person), Cells{});
  EXPECT_EQ(rowSourceColumnNames(ctx, std::vector<std::string>{"a"}), Cells{});
  EXPECT_EQ(rowSourceColumnNames(ctx, 5), Cells{});
}

// Unlike a row, a header never splits a record into fields, and a list spreads out only when it is
// the single value.
TEST(ConvertHeaderCells, ValuesAndSingleLists) {
  struct Case {
    const char* what;
    Cells got;
    Cells want;
  };
  const std::vector<std::string> seven{"a", "b", "c", "d", "e", "f", "g"};
  const Case cases[] = {
      {"one list of texts", header(seven), seven},
      {"separate texts", header("a", "b", "c", "d", "e", "f", "g"), seven},
      {"one list of numbers", header(std::vector<int>{1, 2}), {"1", "2"}},
      {"one array of views", header(std::array<std::string_view, 2>{"x", "y"}), {"x", "y"}},
      {"mixed values", header("n", 2, 0.5, nullptr), {"n", "2", "0.5", ""}},
      {"a list among others stays one value", header(std::vector<int>{1, 2}, "z"), {"[1 2]", "z"}},
      {"a record is one value", header(Address{"A", "1"}), {"{A 1}"}},
      {"nothing", header(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

// Equal data pointers show the vector was moved in, not copied; the first string is longer than
// any small-string buffer, so its text pointer moves with it as well.
TEST(ConvertRowCells, MovedListKeepsItsBuffer) {
  std::vector<std::string> cells{"a fairly long first cell, beyond any small-string buffer", "b"};
  const std::string* elements = cells.data();
  const char* firstText = cells[0].data();
  auto got = convertRowCells(ConvertContext{}, std::move(cells));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->data(), elements);
  EXPECT_EQ((*got)[0].data(), firstText);

  std::vector<std::string> heading{"h1", "h2"};
  const std::string* headingElements = heading.data();
  auto gotHeading = convertHeaderCells(ConvertContext{}, std::move(heading));
  ASSERT_TRUE(gotHeading.has_value());
  EXPECT_EQ(gotHeading->data(), headingElements);
}

// The stringer takes only Person exactly; other single values keep the ordinary conversion, a
// std::vector<std::string> is taken as the list before any stringer is asked, and several values
// go through eachToString.
TEST(Stringer, TakesItsOwnTypeOnly) {
  const auto stringer = Stringer::Make<Person>([](const Person& p) { return Cells{p.Name + "!"}; });
  const ConvertContext ctx{.stringer = stringer.get()};
  const Person person = samplePerson();
  struct Case {
    const char* what;
    Cells got;
    Cells want;
  };
  const Case cases[] = {
      {"its type", row(ctx, person), {"Li Wei!"}},
      {"another record keeps its fields", row(ctx, Address{"A", "1"}), {"A", "1"}},
      {"a number keeps its text", row(ctx, 4), {"4"}},
      {"a list of texts never reaches it", row(ctx, Cells{"t"}), {"t"}},
      {"several values never reach it",
       row(ctx, person, 1),
       {"{ops Li Wei 0 secret Beijing   [] wei}", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Stringer, MismatchMessageNamesBothTypes) {
  const auto stringer = Stringer::Make<Person>([](const Person&) { return Cells{}; });
  struct Case {
    const char* what;
    std::expected<Cells, Error> got;
    std::string want;
  };
  // Takes compares typeid exactly, so a pointer to Person is refused, and typeName gives readable
  // type names for the message.
  const Case cases[] = {
      {"int", convertToStringer(*stringer, 3),
       "input type int cannot be passed to table stringer expecting convert_test::Person"},
      {"string", convertToStringer(*stringer, std::string("s")),
       "input type std::string cannot be passed to table stringer expecting convert_test::Person"},
      {"pointer", convertToStringer(*stringer, static_cast<const Person*>(nullptr)),
       "input type convert_test::Person const* cannot be passed to table stringer expecting "
       "convert_test::Person"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.got.has_value());
    EXPECT_EQ(c.got.error().What(), c.want);
  }
  // A value of exactly the stringer's type gives cells, even though the lambda returns an empty
  // list.
  EXPECT_TRUE(convertToStringer(*stringer, samplePerson()).has_value());
}

}  // namespace
}  // namespace valquin::table
