// Decoding of the rate service's answer: a SAX walk over the JSON so that
// keys are seen in document order (a later duplicate, in any letter case,
// overwrites an earlier one) and numbers keep their literal form (so "code"
// can refuse 1.0 and 1e2).

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "rates/records.hpp"
#include "rates/sanitize.hpp"
#include "width/utf8_internal.hpp"

namespace valquin::rates {
namespace {

using Json = nlohmann::json;

struct TextField {
  std::string_view key;
  std::string GetLatestData::*member;
};

constexpr std::array<TextField, 10> kRecordFields{{
    {"currencyType", &GetLatestData::CurrencyType},
    {"currencyCHName", &GetLatestData::CurrencyCHName},
    {"currencyENName", &GetLatestData::CurrencyENName},
    {"reference", &GetLatestData::Reference},
    {"foreignBuy", &GetLatestData::ForeignBuy},
    {"foreignSell", &GetLatestData::ForeignSell},
    {"cashBuy", &GetLatestData::CashBuy},
    {"cashSell", &GetLatestData::CashSell},
    {"publishDate", &GetLatestData::PublishDate},
    {"publishTime", &GetLatestData::PublishTime},
}};

constexpr std::array<std::string_view, 3> kEnvelopeKeys{"code", "message", "data"};

// Whether key equals fieldKey (ASCII) when letter case is ignored; the Kelvin
// sign and the long s fold to "k" and "s" as in Unicode simple case folding.
bool equalFold(std::string_view key, std::string_view fieldKey) {
  std::size_t at = 0;
  for (char want : fieldKey) {
    const char lower = (want >= 'A' && want <= 'Z') ? static_cast<char>(want - 'A' + 'a') : want;
    if (at < key.size()) {
      char got = key[at];
      if (got >= 'A' && got <= 'Z') got = static_cast<char>(got - 'A' + 'a');
      if (got == lower) {
        ++at;
        continue;
      }
    }
    if (lower == 'k' && key.substr(at, 3) == "\xE2\x84\xAA") {
      at += 3;
    } else if (lower == 's' && key.substr(at, 2) == "\xC5\xBF") {
      at += 2;
    } else {
      return false;
    }
  }
  return at == key.size();
}

// Index of the field key that key names, exact spelling first; -1 if none.
template <class Keys, class KeyOf>
int matchKey(std::string_view key, const Keys& keys, KeyOf keyOf) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keyOf(keys[i]) == key) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (equalFold(key, keyOf(keys[i]))) return static_cast<int>(i);
  }
  return -1;
}

// Invalid UTF-8 would stop the JSON reader; inside strings it stands for
// U+FFFD, one per bad byte, and outside them it is a syntax error either way.
std::optional<std::string> replaceInvalidUtf8(std::string_view text) {
  std::optional<std::string> fixed;
  for (std::size_t at = 0; at < text.size();) {
    const auto [cp, length] = width::DecodeUtf8(text, at);
    if (cp == width::kInvalidByte) {
      if (!fixed) fixed.emplace(text.substr(0, at));
      fixed->append("\xEF\xBF\xBD");
      at += 1;
      continue;
    }
    if (fixed) fixed->append(text.substr(at, length));
    at += length;
  }
  return fixed;
}

class BodyReader final : public nlohmann::json_sax<Json> {
 public:
  explicit BodyReader(GetLatestBody& body) : body_(body) {}

  const std::optional<std::string>& limitError() const { return limitError_; }
  const std::optional<std::string>& syntaxError() const { return syntaxError_; }
  const std::optional<std::string>& typeError() const { return typeError_; }

  bool null() override {
    // A null anywhere counts as absent, except as an element of "data",
    // where it stands for a record with every text empty.
    if (slot().kind == Slot::DataElement) return addRecord();
    return true;
  }
  bool boolean(bool) override { return scalar("boolean", ""); }
  bool number_integer(number_integer_t value) override {
    if (slot().kind == Slot::Code) {
      body_.Code = value;
      return true;
    }
    return scalar("number", std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (slot().kind == Slot::Code && value <= static_cast<number_unsigned_t>(INT64_MAX)) {
      body_.Code = static_cast<std::int64_t>(value);
      return true;
    }
    return scalar("number", std::to_string(value));
  }
  bool number_float(number_float_t, const string_t& literal) override {
    return scalar("number", literal);
  }
  bool string(string_t& value) override {
    Slot s = slot();
    if (s.kind == Slot::Message) {
      body_.Message = std::move(value);
    } else if (s.kind == Slot::RecordText) {
      body_.Data.back().*(kRecordFields[s.field].member) = std::move(value);
    } else {
      return scalar("string", "");
    }
    return true;
  }
  bool binary(binary_t&) override { return scalar("binary", ""); }

  bool start_object(std::size_t) override {
    Slot s = slot();
    if (s.kind == Slot::TopLevel) {
      frames_.push_back({Frame::Envelope});
    } else if (s.kind == Slot::DataElement) {
      if (!addRecord()) return false;
      frames_.push_back({Frame::Record});
    } else {
      wrongType(s, "object");
      frames_.push_back({Frame::Skip});
    }
    return true;
  }
  bool key(string_t& name) override {
    Frame& f = frames_.back();
    f.key = name;
    if (f.kind == Frame::Envelope) {
      f.field = matchKey(name, kEnvelopeKeys, [](std::string_view k) { return k; });
    } else if (f.kind == Frame::Record) {
      f.field = matchKey(name, kRecordFields, [](const TextField& t) { return t.key; });
    }
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Slot s = slot();
    if (s.kind == Slot::Data) {
      body_.Data.clear();  // a repeated "data" replaces the earlier list
      frames_.push_back({Frame::Data});
    } else {
      wrongType(s, "array");
      frames_.push_back({Frame::Skip});
    }
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    // The library's text starts with its own "[json.exception.…]" tag.
    std::string_view what = e.what();
    if (auto close = what.find("] "); what.starts_with("[") && close != what.npos) {
      what.remove_prefix(close + 2);
    }
    syntaxError_ = "json: " + std::string(what);
    // The text quotes the token it stopped at, which can be most of the answer
    // (an unterminated string, a number of a million digits).
    if (token.size() > kMaxQuoteBytes) {
      if (const std::size_t at = syntaxError_->find("'" + token + "'"); at != std::string::npos) {
        syntaxError_->replace(at + 1, token.size(), CutQuote(token));
      }
    }
    return false;
  }

 private:
  struct Frame {
    enum Kind { Envelope, Data, Record, Skip } kind;
    int field = -1;   // the field the current key names (Envelope, Record)
    std::string key;  // the current key as written
  };
  // Where the next value goes.
  struct Slot {
    enum Kind { TopLevel, Code, Message, Data, DataElement, RecordText, Ignored } kind;
    int field = -1;
  };

  Slot slot() const {
    if (frames_.empty()) return {Slot::TopLevel};
    const Frame& f = frames_.back();
    switch (f.kind) {
      case Frame::Envelope:
        return {f.field < 0 ? Slot::Ignored : static_cast<Slot::Kind>(Slot::Code + f.field)};
      case Frame::Data:
        return {Slot::DataElement};
      case Frame::Record:
        return {f.field < 0 ? Slot::Ignored : Slot::RecordText, f.field};
      case Frame::Skip:
        break;
    }
    return {Slot::Ignored};
  }

  // Where the current value sits, for error texts: "data[2].foreignBuy".
  std::string path() const {
    std::string out;
    for (const Frame& f : frames_) {
      if (f.kind == Frame::Data) {
        out += "[" + std::to_string(body_.Data.size() - (&f == &frames_.back() ? 0 : 1)) + "]";
      } else if (f.kind != Frame::Skip) {
        if (!out.empty()) out += ".";
        out += f.key;
      }
    }
    return out;
  }

  // Three bytes of answer ("{},") make a record of ten texts, and a row of
  // the sheet: without a limit 8 MiB of them would take gigabytes.
  bool addRecord() {
    if (body_.Data.size() >= kMaxRecords) {
      limitError_ = "answer holds more than " + std::to_string(kMaxRecords) + " records";
      return false;  // stops the reader
    }
    body_.Data.emplace_back();
    return true;
  }

  bool scalar(const char* kind, std::string_view literal) {
    Slot s = slot();
    if (s.kind != Slot::Ignored) wrongType(s, kind, literal);
    return true;
  }

  void wrongType(Slot s, std::string_view kind, std::string_view literal = "") {
    if (s.kind == Slot::Ignored || typeError_) return;  // the first one is reported
    std::string found(kind);
    if (!literal.empty()) found += " " + CutQuote(literal);
    std::string where, want;
    switch (s.kind) {
      case Slot::TopLevel:
        where = "the answer", want = "an object or null";
        break;
      case Slot::Code:
        want = "an integer within 64 bits";
        break;
      case Slot::Data:
        want = "an array or null";
        break;
      case Slot::DataElement:
        want = "an object or null";
        break;
      default:
        want = "a string or null";
        break;
    }
    if (where.empty()) where = "\"" + path() + "\"";
    typeError_ = "json: cannot decode " + found + " into " + where + ": want " + want;
  }

  GetLatestBody& body_;
  std::vector<Frame> frames_;
  std::optional<std::string> limitError_;
  std::optional<std::string> syntaxError_;
  std::optional<std::string> typeError_;
};

}  // namespace

std::expected<GetLatestBody, Error> DecodeLatestBody(std::string_view body) {
  const std::optional<std::string> fixed = replaceInvalidUtf8(body);
  const std::string_view input = fixed ? std::string_view(*fixed) : body;
  // The JSON parser takes a NUL byte for the end of its input, so "null\0x"
  // would pass as one value. A NUL can stand nowhere in a JSON text (inside a
  // string it must be escaped), so it is a syntax error wherever it is.
  if (const std::size_t nul = input.find('\0'); nul != std::string_view::npos) {
    const std::string_view before = input.substr(0, nul);
    const std::size_t lineStart = before.rfind('\n') + 1;  // npos + 1 == 0
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    return std::unexpected(Error{"json: parse error at line " + std::to_string(line) + ", column " +
                                 std::to_string(nul - lineStart + 1) + ": invalid character NUL"});
  }
  GetLatestBody decoded;
  BodyReader reader(decoded);
  Json::sax_parse(input.begin(), input.end(), &reader);
  for (const auto* error : {&reader.limitError(), &reader.syntaxError(), &reader.typeError()}) {
    if (error->has_value()) return std::unexpected(Error{error->value()});
  }
  return decoded;
}

std::expected<std::vector<GetLatestData>, Error> DecodeLatest(std::string_view body) {
  auto decoded = DecodeLatestBody(body);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  if (decoded->Code != 0) {
    return std::unexpected(
        Error{"resp code is " + std::to_string(decoded->Code) + ", body is " + CutQuote(body)});
  }
  return std::move(decoded->Data);
}

}  // namespace valquin::rates
