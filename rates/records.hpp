#pragma once
// The rate service's answer and its decoding.
//
//   auto records = DecodeLatest(R"({"code":0,"data":[{"currencyENName":"USD"}]})");
//   // records->at(0).CurrencyENName == "USD"
//
// Decoding rules: the body is exactly one JSON value; the envelope and each
// element of "data" are objects or null, "data" an array or null; keys match
// exactly first, then ignoring letter case; unknown keys are ignored at any
// level; null counts as an absent key; "code" is an integer literal within 64
// bits; text fields are strings. A syntax error wins over a type error.
// At most maxRecords records: more is an error ("answer holds more than
// 10000 records"), found as soon as the reader meets the one too many.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "rates/error.hpp"

namespace valquin::rates {

// The most records an answer may hold (a real one has about 27).
inline constexpr std::size_t kMaxRecords = 10000;

// One currency's quotation. Rates are in renminbi per 100 units of the
// currency, kept exactly as the service wrote them.
struct GetLatestData {
  std::string CurrencyType;    // "currencyType"
  std::string CurrencyCHName;  // "currencyCHName"
  std::string CurrencyENName;  // "currencyENName"
  std::string Reference;       // "reference"
  std::string ForeignBuy;      // "foreignBuy"
  std::string ForeignSell;     // "foreignSell"
  std::string CashBuy;         // "cashBuy"
  std::string CashSell;        // "cashSell"
  std::string PublishDate;     // "publishDate"
  std::string PublishTime;     // "publishTime"

  bool operator==(const GetLatestData&) const = default;
};

// The answer's envelope.
struct GetLatestBody {
  std::int64_t Code = 0;            // "code": 0 means success
  std::string Message;              // "message"
  std::vector<GetLatestData> Data;  // "data", in answer order

  bool operator==(const GetLatestBody&) const = default;
};

// The envelope as decoded, whatever its code; the error names what was found
// and where ("json: cannot decode number into \"data[1].foreignBuy\": …").
std::expected<GetLatestBody, Error> DecodeLatestBody(std::string_view body);

// The records of a successful answer. A non-zero code gives the error
// "resp code is <code>, body is <body>", quoting the body byte for byte.
std::expected<std::vector<GetLatestData>, Error> DecodeLatest(std::string_view body);

}  // namespace valquin::rates
