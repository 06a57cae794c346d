/*
 * Runs DecodeLatest and DecodeLatestBody over tables of bodies, with each row under its own
 * SCOPED_TRACE so that a failure names its case. Accepted bodies are compared with whole
 * GetLatestData values built by usd() and named(). Refused bodies are compared with the full error
 * text, except syntax errors: their wording comes from the JSON reader, so only the fixed lead-in
 * and a fragment are matched. Later tests pin how quotes from huge answers are cut at 2048 bytes
 * and where the kMaxRecords limit falls.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "rates/records.hpp"

namespace valquin::rates {
namespace {

// The record kUsdJson must decode to; the braced list follows the member order of GetLatestData,
// so the ten strings land in CurrencyType through PublishTime in turn.
GetLatestData usd() {
  return {"014",    "美元",   "USD",    "713.32",     "711.29",
          "714.29", "711.29", "714.29", "2025-11-04", "09:30:00"};
}

// The same record as JSON, split into raw-string pieces that adjacent-literal concatenation joins
// into one object.
constexpr const char* kUsdJson =
    R"({"currencyType":"014","currencyCHName":"美元","currencyENName":"USD","reference":"713.32",)"
    R"("foreignBuy":"711.29","foreignSell":"714.29","cashBuy":"711.29","cashSell":"714.29",)"
    R"("publishDate":"2025-11-04","publishTime":"09:30:00"})";

// An element carrying only "currencyENName" decodes to this: that one text set and every other
// text left empty.
GetLatestData named(std::string en) {
  GetLatestData d;
  d.CurrencyENName = std::move(en);
  return d;
}

// want is the whole record list, compared with the defaulted operator==, so every field of every
// record must match, not just the named one.
struct DecodeCase {
  const char* name;
  std::string body;
  std::vector<GetLatestData> want;
};

TEST(DecodeLatest, AcceptedBodies) {
  // An empty, null or code-only envelope yields an empty list: a missing or null "data" means no
  // records, not an error. In the fold row, the key's spelling differs from "cashBuy" by a
  // non-ASCII character, yet it still reaches CashBuy, so letter-case matching here goes beyond
  // ASCII.
  const DecodeCase cases[] = {
      {"empty object", "{}", {}},
      {"top-level null", "null", {}},
      {"data null", R"({"code":0,"data":null})", {}},
      {"empty data", R"({"code":0,"data":[]})", {}},
      {"white space around the value", " \r\n\t{\"code\":0} \n", {}},
      {"full record",
       std::string(R"({"code":0,"message":"success","data":[)") + kUsdJson + "]}",
       {usd()}},
      {"three records keep answer order",
       R"({"code":0,"data":[{"currencyENName":"USD"},{"currencyENName":"HKD"},{"currencyENName":"JPY"}]})",
       {named("USD"), named("HKD"), named("JPY")}},
      {"null element is an empty record",
       R"({"data":[{"currencyENName":"A"},null,{"currencyENName":"B"}]})",
       {named("A"), {}, named("B")}},
      {"keys in other letter cases",
       R"({"CODE":0,"Data":[{"CURRENCYENNAME":"USD"}]})",
       {named("USD")}},
      {"Kelvin sign and long s fold like k and s", "{\"data\":[{\"ca\xC5\xBFhBuy\":\"1\"}]}", {[] {
         // Built by hand because named() can set only CurrencyENName.
         GetLatestData d;
         d.CashBuy = "1";
         return d;
       }()}},
      {"later duplicate wins, whatever its case",
       R"({"data":[{"currencyENName":"A","CurrencyENName":"B"}]})",
       {named("B")}},
      {"unknown keys ignored at every level",
       R"({"code":0,"extra":{"data":[1,2]},"data":[{"currencyENName":"USD","x":[{"y":null}],"z":true}]})",
       {named("USD")}},
      {"null text counts as absent", R"({"data":[{"currencyENName":null}]})", {{}}},
      {"missing keys leave texts empty", R"({"data":[{"currencyENName":"USD"}]})", {named("USD")}},
      {"escapes decoded",
       R"({"data":[{"currencyENName":"U\"S\\D\u00e9\ud83d\ude00"}]})",
       {named("U\"S\\D\u00e9\U0001F600")}},
      {"code negative zero is zero", R"({"code":-0})", {}},
      {"code null counts as absent", R"({"code":null})", {}},
      {"invalid UTF-8 in a string stands for U+FFFD",
       "{\"data\":[{\"currencyENName\":\"U\xffSD\"}]}",
       {named("U\uFFFDSD")}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = DecodeLatest(c.body);
    // An ASSERT inside the loop leaves the whole test at the first refused body, so later rows go
    // unchecked until that one passes; the streamed text shows the decoder's message.
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
}

// expectErrors reads want as the exact message, while the syntax-error test reuses the struct and
// reads it only as a fragment.
struct FailCase {
  const char* name;
  std::string body;
  std::string want;  // the whole error text
};

// Takes a span so that both the C arrays and the one-row vectors of later tests can be passed.
void expectErrors(std::span<const FailCase> cases) {
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = DecodeLatest(c.body);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.want);
  }
}

TEST(DecodeLatest, RefusedBodiesNameTheCause) {
  // Messages take the form "json: cannot decode <kind> [<literal>] into <place>: want …". The
  // top-level value is called the answer, and paths use the key as written in the body plus
  // bracketed element indexes. A number is quoted as written, so 1.0 and 1e2 are refused although
  // their values are whole. Of two type errors, the one earlier in the body is reported.
  const FailCase cases[] = {
      {"type error at the top", "[]",
       "json: cannot decode array into the answer: want an object or null"},
      {"string at the top", R"("x")",
       "json: cannot decode string into the answer: want an object or null"},
      {"code as a string", R"({"code":"0","data":[]})",
       R"(json: cannot decode string into "code": want an integer within 64 bits)"},
      {"code with a fraction", R"({"code":0.5})",
       R"(json: cannot decode number 0.5 into "code": want an integer within 64 bits)"},
      {"code 1.0 is no integer", R"({"code":1.0})",
       R"(json: cannot decode number 1.0 into "code": want an integer within 64 bits)"},
      {"code with an exponent", R"({"code":1e2})",
       R"(json: cannot decode number 1e2 into "code": want an integer within 64 bits)"},
      {"code above int64", R"({"code":9223372036854775808})",
       R"(json: cannot decode number 9223372036854775808 into "code": want an integer within 64 bits)"},
      {"code below int64", R"({"code":-9223372036854775809})",
       R"(json: cannot decode number -9223372036854775809 into "code": want an integer within 64 bits)"},
      {"code as boolean", R"({"code":false})",
       R"(json: cannot decode boolean into "code": want an integer within 64 bits)"},
      {"message as number", R"({"message":5})",
       R"(json: cannot decode number 5 into "message": want a string or null)"},
      {"data as object", R"({"data":{}})",
       R"(json: cannot decode object into "data": want an array or null)"},
      {"data as string", R"({"data":"x"})",
       R"(json: cannot decode string into "data": want an array or null)"},
      {"data element as number", R"({"data":[{},-7]})",
       R"(json: cannot decode number -7 into "data[1]": want an object or null)"},
      {"rate as a number", R"({"data":[{},{"foreignBuy":711.29}]})",
       R"(json: cannot decode number 711.29 into "data[1].foreignBuy": want a string or null)"},
      {"rate as an array, key as written", R"({"data":[{"FOREIGNSELL":[]}]})",
       R"(json: cannot decode array into "data[0].FOREIGNSELL": want a string or null)"},
      {"first type error is the one reported", R"({"message":1,"code":"x"})",
       R"(json: cannot decode number 1 into "message": want a string or null)"},
      {"type error reported even with code 0", R"({"code":0,"data":[{"cashBuy":true}]})",
       R"(json: cannot decode boolean into "data[0].cashBuy": want a string or null)"},
  };
  expectErrors(cases);
}

TEST(DecodeLatest, SyntaxErrorsComeFromTheJsonReaderAndWinOverTypeErrors) {
  // The "type error before a syntax error" row shows the syntax error at column 13 being reported,
  // although "code":"x" comes earlier in the text.
  const FailCase cases[] = {
      {"empty body", "", "line 1, column 1"},
      {"HTML page", "<html><body>busy</body></html>", "last read: '<'"},
      {"trailing data", R"({"code":0} {})", "line 1, column 12"},
      {"cut short", R"({"code":0,"data":[)", "unexpected end of input"},
      {"type error before a syntax error", R"({"code":"x",})", "line 1, column 13"},
      {"raw control in a string", "{\"message\":\"a\x01\"}", "control character"},
      // The JSON reader would take a NUL for the end of its input.
      {"NUL after the value", std::string("null\0\0", 6),
       "line 1, column 5: invalid character NUL"},
      {"NUL inside a string", std::string("{\"message\":\"a\0b\"}", 17), "invalid character NUL"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = DecodeLatest(c.body);
    ASSERT_FALSE(got.has_value());
    // Only the lead-in and a fragment are checked, because the rest of the wording belongs to the
    // JSON reader.
    EXPECT_TRUE(got.error().message.starts_with("json: parse error at ")) << got.error().message;
    EXPECT_NE(got.error().message.find(c.want), std::string::npos) << got.error().message;
  }
}

TEST(DecodeLatest, NonZeroCodeQuotesTheRawBody) {
  // The body is quoted exactly as received: the trailing CR LF, blank lines and an invalid byte
  // all stay. The lowest int64 is a valid code.
  const FailCase cases[] = {
      {"code 1 with message", "{\"code\":1,\"message\":\"系统繁忙\"}\r\n",
       "resp code is 1, body is {\"code\":1,\"message\":\"系统繁忙\"}\r\n"},
      {"negative code", R"({"code":-3})", R"(resp code is -3, body is {"code":-3})"},
      {"lowest code", R"({"code":-9223372036854775808})",
       R"(resp code is -9223372036854775808, body is {"code":-9223372036854775808})"},
      {"several lines kept byte for byte", "{\n  \"code\": 2,\n  \"data\": [null]\n}\n\n",
       "resp code is 2, body is {\n  \"code\": 2,\n  \"data\": [null]\n}\n\n"},
      {"invalid UTF-8 quoted unchanged", "{\"code\":5,\"message\":\"\xff\"}",
       "resp code is 5, body is {\"code\":5,\"message\":\"\xff\"}"},
  };
  expectErrors(cases);
}

// What an error quotes from the answer stays a line's worth, however large
// the answer: the body, a token the reader stopped at, a value of the wrong type.
TEST(DecodeLatest, QuotesFromHugeAnswersAreCut) {
  // big is 3 << 20 = 3145728 bytes of '7', far past the 2048-byte quote limit.
  const std::string big(3 << 20, '7');
  const std::string cut = std::string(2048, '7');
  {
    SCOPED_TRACE("body of a non-zero code");
    const std::string body = "{\"code\":1,\"message\":\"" + big + "\"}";
    // The body is ASCII, so the cut lands exactly at 2048 bytes. Its 21-byte head, big and the
    // closing 2 bytes make 3145751 bytes, which leaves 3143703 more bytes.
    const std::string quoted = body.substr(0, 2048);
    expectErrors(std::vector<FailCase>{{"", body,
                                        "resp code is 1, body is " + quoted + "\u2026 (" +
                                            std::to_string(body.size() - 2048) + " more bytes)"}});
  }
  {
    SCOPED_TRACE("number of the wrong type");
    // The literal "0." plus big is 3145730 bytes long. The kept 2048 bytes are "0." plus 2046
    // sevens, which is why cut.substr(2) follows "0.", and 3145730 − 2048 = 3143682 more bytes.
    expectErrors(std::vector<FailCase>{
        {"", "{\"data\":[{\"cashBuy\":0." + big + "}]}",
         "json: cannot decode number 0." + cut.substr(2) + "\u2026 (" +
             std::to_string(big.size() + 2 - 2048) +
             " more bytes) into \"data[0].cashBuy\": want a string or null"}});
  }
  // Here the token the reader stopped at is cut instead. It appears inside single quotes, and for
  // the unterminated string it includes the opening quote mark.
  const struct {
    const char* name;
    std::string body;
    std::string token;  // the token as the reader quotes it
  } syntax[] = {
      {"unterminated string", "{\"message\":\"" + big, "\"" + big},
      {"number too large for a double", "{\"code\":" + big + "}", big},
  };
  for (const auto& c : syntax) {
    SCOPED_TRACE(c.name);
    auto got = DecodeLatest(c.body);
    ASSERT_FALSE(got.has_value());
    const std::string& text = got.error().message;
    // The message may exceed the 2048 quoted bytes only by the lead-in, the position and the
    // suffix. On failure, only the first 300 bytes are printed so that the log stays readable.
    EXPECT_LT(text.size(), 2048u + 256u) << text.substr(0, 300);
    EXPECT_NE(text.find("'" + c.token.substr(0, 2048) + "\u2026 (" +
                        std::to_string(c.token.size() - 2048) + " more bytes)'"),
              std::string::npos)
        << text.substr(0, 300);
  }
}

TEST(DecodeLatest, RecordsUpToTheLimit) {
  // Builds an answer with the given number of copies of element, separated by commas.
  const auto answer = [](std::size_t records, const char* element) {
    std::string body = "{\"code\":0,\"data\":[";
    for (std::size_t i = 0; i < records; ++i) body += (i == 0 ? "" : ",") + std::string(element);
    return body + "]}";
  };
  // Exactly kMaxRecords records are accepted; the limit counts only what goes beyond it.
  auto full = DecodeLatest(answer(kMaxRecords, "{}"));
  ASSERT_TRUE(full.has_value()) << full.error().message;
  EXPECT_EQ(full->size(), kMaxRecords);
  // A null element counts toward the limit too, since it becomes an empty record.
  for (const char* element : {"{}", "null"}) {
    SCOPED_TRACE(element);
    // Found at the element too many, before the rest is even read (the
    // trailing garbage would otherwise be the syntax error reported).
    expectErrors(std::vector<FailCase>{{"", answer(kMaxRecords + 1, element) + "garbage",
                                        "answer holds more than 10000 records"}});
  }
}

TEST(DecodeLatestBody, FillsTheEnvelope) {
  // With DecodeLatestBody, code 42 is no error, unlike with DecodeLatest, and "Message" reaches
  // Message through letter-case matching.
  auto got = DecodeLatestBody(
      R"({"Message":"m","code":42,"data":[null],"data":[{"currencyENName":"X"}]})");
  ASSERT_TRUE(got.has_value()) << got.error().message;
  // A repeated "data" replaces the earlier list instead of adding to it.
  EXPECT_EQ(*got, (GetLatestBody{42, "m", {named("X")}}));
}

}  // namespace
}  // namespace valquin::rates
