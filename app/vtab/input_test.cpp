// The readers on their own: CSV and TSV records, JSON records, numbers.

#include "app/vtab/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace valquin::vtab {
namespace {

using Cells = std::vector<std::string>;

// What one reading gave: the records in order, the line each started on, and the text of the error
// that ended it, empty when the input ended cleanly.
struct Read {
  std::vector<Cells> records;
  std::vector<std::int64_t> lines;
  std::string error;  // "LINE: message" of the failure that ended the reading
};

// Calls Next until it gives false or an error; a reader keeps no earlier record, so each record's
// cells are copied out before the next call replaces them.
template <class Reader>
Read readAll(Reader& reader) {
  Read out;
  Record r;
  for (;;) {
    auto got = reader.Next(r);
    if (!got) {
      // Folds the error into one string, such as "3: unterminated quoted field", so that one
      // expectation checks both its line and its message.
      out.error = std::to_string(got.error().line) + ": " + got.error().message;
      return out;
    }
    if (!*got) return out;
    out.records.push_back(r.cells);
    out.lines.push_back(r.line);
  }
}

// Read from memory whole, and served in pieces of 1, 2, 3 and 7 bytes: every
// way must give the same records, lines and error.
Read readCsv(std::string_view text, char delimiter = ',', std::size_t limit = kMaxRecordBytes) {
  ByteSource in(text);
  CsvReader reader(in, delimiter, limit);
  Read whole = readAll(reader);
  // Pieces of 1 byte split every quote pair, CR LF and delimiter across reads, and the other sizes
  // split them at other places, so a reader that expects a whole record in one read gives
  // different records here.
  for (std::size_t piece : {1, 2, 3, 7}) {
    ByteSource pieces(text, piece);
    CsvReader again(pieces, delimiter, limit);
    const Read got = readAll(again);
    EXPECT_EQ(got.records, whole.records) << "in pieces of " << piece;
    EXPECT_EQ(got.lines, whole.lines) << "in pieces of " << piece;
    EXPECT_EQ(got.error, whole.error) << "in pieces of " << piece;
  }
  return whole;
}

TEST(CsvReader, Records) {
  const struct {
    std::string_view text;
    std::vector<Cells> want;
    std::vector<std::int64_t> lines;
  } cases[] = {
      {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},  // no line end at the end
      {"\xEF\xBB\xBF"
       "a,b\n",
       {{"a", "b"}},
       {1}},                                                 // the byte order mark is skipped
      {"a\xEF\xBB\xBF,b\n", {{"a\xEF\xBB\xBF", "b"}}, {1}},  // only at the start
      {"\n\na\n\r\n\nb\n\n", {{"a"}, {"b"}}, {3, 6}},        // blank lines skipped, lines counted
      {" a , b \n", {{" a ", " b "}}, {1}},                  // spaces kept
      {"\"x, y\",z\n", {{"x, y", "z"}}, {1}},
      {"\"say \"\"hi\"\"\",2\n", {{"say \"hi\"", "2"}}, {1}},
      {"\"two\nlines\",x\nnext\n", {{"two\nlines", "x"}, {"next"}}, {1, 3}},
      {"\"crlf\r\ninside\"\r\n", {{"crlf\r\ninside"}}, {1}},
      {"a,,c\n,\n", {{"a", "", "c"}, {"", ""}}, {1, 2}},
      {"\"\"\n", {{""}}, {1}},                 // one empty field is a record, not a blank line
      {"a\"b,c\"\n", {{"a\"b", "c\""}}, {1}},  // a quote inside an unquoted field is a character
      {" \"q\"\n", {{" \"q\""}}, {1}},         // so is one after a space
      {"a\rb,c\n", {{"a\rb", "c"}}, {1}},      // a lone CR is a character
      {"a\r", {{"a\r"}}, {1}},
      {"h\n\"a\"\r", {{"h"}, {"a"}}, {1, 2}},  // a CR after a closing quote ends the line
      {"", {}, {}},
      {"\n\r\n", {}, {}},
  };
  for (const auto& c : cases) {
    // Prints the input with its escapes, so that a failing case shows the bytes it read.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const Read got = readCsv(c.text);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.records, c.want);
    EXPECT_EQ(got.lines, c.lines);
  }
}

TEST(CsvReader, Tabs) {
  // With a tab as delimiter a comma is an ordinary character, while quoting and doubled quotes
  // work as in CSV: "q""" gives q".
  const Read got = readCsv("a\tb,c\n\"x\ty\"\t\"q\"\"\"\n", '\t');
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.records, (std::vector<Cells>{{"a", "b,c"}, {"x\ty", "q\""}}));
}

// The error must name the line where the bad record starts, even when a quote opened there runs
// over later lines, and the records before it must still have been returned.
TEST(CsvReader, BadRecordsNameTheLineTheyStartOn) {
  const struct {
    std::string_view text;
    std::size_t limit;
    std::string error;
    std::size_t before;  // records read before the bad one
  } cases[] = {
      {"a,b\n1,2\n\"open,3\n4,5\n", kMaxRecordBytes, "3: unterminated quoted field", 2},
      {"a\n\"x\"y\n", kMaxRecordBytes, "2: text after a closing quote", 1},
      {"a\n\"x\"\ry\n", kMaxRecordBytes, "2: text after a closing quote", 1},
      {"a\n\n\"x\ny\nz", kMaxRecordBytes, "3: unterminated quoted field", 1},
      {"short\n0123456789012345678901234567890123456789012345678901234567890123456789\n", 64,
       "2: record longer than 64 bytes", 1},
      {"a\n\"0123456789012345678901234567890123456789012345678901234567890123456789\n", 64,
       "2: record longer than 64 bytes", 1},
      // Fields cost their std::string too: a line of delimiters is bounded.
      {"a\n,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n", 512,
       "2: record longer than 512 bytes", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    const Read got = readCsv(c.text, ',', c.limit);
    EXPECT_EQ(got.error, c.error);
    EXPECT_EQ(got.records.size(), c.before);
  }
  EXPECT_EQ(readCsv("\"", ',', kMaxRecordBytes).error, "1: unterminated quoted field");
  // Keeps the "64 MiB" in Next's documented message in step with kMaxRecordBytes: 64 << 20,
  // shifted back by 20, is 64.
  EXPECT_EQ(std::to_string(kMaxRecordBytes >> 20), "64");
}

// Like readCsv, but across pieces of 1 and 3 bytes only the records and the error are compared;
// the columns are those of the whole read.
Read readJson(std::string_view text, std::vector<std::string>* columns = nullptr) {
  ByteSource in(text);
  JsonReader reader(in);
  Read out = readAll(reader);
  if (columns != nullptr) *columns = reader.Columns();
  for (std::size_t piece : {1, 3}) {
    ByteSource pieces(text, piece);
    JsonReader again(pieces);
    const Read got = readAll(again);
    EXPECT_EQ(got.records, out.records) << "in pieces of " << piece;
    EXPECT_EQ(got.error, out.error) << "in pieces of " << piece;
  }
  return out;
}

// The same three objects as JSON Lines, as a spaced array and as a compact array after a byte
// order mark must give the columns b, a, c, in the order first seen.
TEST(JsonReader, LinesAndArraysGiveTheSameRecords) {
  const std::vector<Cells> want = {
      {"1", "x", ""}, {"-2.5", "", "{\"k\":[1,true,null]}"}, {"", "y\n\"z\"", "true"}};
  const std::vector<std::string> keys = {"b", "a", "c"};
  for (std::string_view text : {
           "{\"b\":1,\"a\":\"x\"}\n{\"c\":{\"k\":[1,true,null]},\"b\":-2.5}\n"
           "\n{\"a\":\"y\\n\\\"z\\\"\",\"c\":true,\"b\":null}\n",
           "[{\"b\":1,\"a\":\"x\"},\n {\"c\":{\"k\":[1, true, null]}, \"b\":-2.5},\n"
           " {\"a\":\"y\\n\\\"z\\\"\",\"c\":true,\"b\":null}]\n",
           "\xEF\xBB\xBF[ {\"b\":1,\"a\":\"x\"} , {\"c\":{\"k\":[1,true,null]},\"b\":-25e-1} ,"
           "{\"a\":\"y\\n\\\"z\\\"\",\"c\":true,\"b\":null} ]",
       }) {
    SCOPED_TRACE(std::string(text));
    std::vector<std::string> columns;
    const Read got = readJson(text, &columns);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(columns, keys);
    ASSERT_EQ(got.records.size(), 3u);
    // A record holds the columns known when it was read.
    EXPECT_EQ(got.records[0], (Cells{"1", "x"}));
    // Only column c of the second record is compared, because the three texts write its b value
    // differently.
    EXPECT_EQ(got.records[1][2], want[1][2]);
    EXPECT_EQ(got.records[2], want[2]);
  }
  // An empty array, and an input of white space alone, both end at once with no records and no
  // error.
  EXPECT_EQ(readJson("[]").records.size(), 0u);
  EXPECT_EQ(readJson("  \n").records.size(), 0u);
  // Brackets and braces inside JSON strings do not end an element: the cells are "[1,2]" and "}".
  EXPECT_EQ(readJson("[{\"s\":\"[1,2]\",\"t\":\"}\"}]").records,
            (std::vector<Cells>{{"[1,2]", "}"}}));
}

// Each message starts with the line the reader reports; the invalid JSON cases carry the JSON
// parser's own text after "invalid JSON: ".
TEST(JsonReader, BadRecordsNameTheirLine) {
  const struct {
    std::string_view text;
    std::string error;
  } cases[] = {
      {"{\"a\":1}\n{\"a\":tru}\n",
       "2: invalid JSON: syntax error while parsing value - invalid "
       "literal; last read: '\"a\":tru}'"},
      {"{\"a\":1}\n[1]\n", "2: a JSON record must be an object"},
      {"[{\"a\":1},\n2]", "2: a JSON record must be an object"},
      {"[{\"a\":1}\n{\"a\":2}]", "2: expected ',' or ']' in the JSON array"},
      {"[{\"a\":1},\n{\"a\":\n2", "2: unterminated JSON array"},
      {"[{\"a\":1}] x", "1: text after the JSON array"},
      {"[{\"a\":\n\n1 2}]",
       "3: invalid JSON: syntax error while parsing object - unexpected "
       "number literal; expected '}'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(readJson(c.text).error, c.error);
  }
}

TEST(Numbers, WhatCountsAsANumber) {
  // Leading zeros and a plus sign are accepted; a full-width digit, surrounding spaces, hex, inf
  // and NaN are not.
  for (std::string_view yes : {"0", "-1", "+2", "3.25", "-0.5", "1e9", "1E-9", "2.5e+10", "007"}) {
    EXPECT_TRUE(IsNumber(yes)) << yes;
  }
  for (std::string_view no : {"", "-", "1,234", ".5", "1.", "1e", "e5", "1.2.3", " 1", "1 ", "0x10",
                              "inf", "NaN", "--1", "１"}) {
    EXPECT_FALSE(IsNumber(no)) << no;
  }
  // Placeholders must match exactly, so "n/a", a single space, "---" and "0" each decide a
  // column's kind.
  for (std::string_view p : {"", "-", "--", "N/A"}) EXPECT_TRUE(IsPlaceholder(p)) << p;
  for (std::string_view p : {" ", "n/a", "---", "0"}) EXPECT_FALSE(IsPlaceholder(p)) << p;
}

}  // namespace
}  // namespace valquin::vtab
