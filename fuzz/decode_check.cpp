// The answer decoder on arbitrary bodies.

#include <string>
#include <string_view>

#include "fuzz/targets.hpp"
#include "fuzz/utf8_internal.hpp"
#include "rates/records.hpp"
#include "rates/sanitize.hpp"

namespace valquin::fuzz {
namespace {

using rates::GetLatestBody;
using rates::GetLatestData;

std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20) {
      out += "\\u00";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// The envelope written out again as JSON, keys in upper case when asked:
// keys match whatever their letter case.
std::string encode(const GetLatestBody& body, bool upper) {
  // Only ASCII letters are raised, so "currencyType" becomes "CURRENCYTYPE".
  const auto key = [upper](std::string name) {
    if (upper) {
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return jsonString(name) + ":";
  };
  // The code goes out as a bare integer; every other field is a JSON string, written in a fixed
  // order.
  std::string out = "{" + key("code") + std::to_string(body.Code) + "," + key("message") +
                    jsonString(body.Message) + "," + key("data") + "[";
  for (std::size_t i = 0; i < body.Data.size(); ++i) {
    const GetLatestData& r = body.Data[i];
    out += i == 0 ? "{" : ",{";
    out += key("currencyType") + jsonString(r.CurrencyType) + ",";
    out += key("currencyCHName") + jsonString(r.CurrencyCHName) + ",";
    out += key("currencyENName") + jsonString(r.CurrencyENName) + ",";
    out += key("reference") + jsonString(r.Reference) + ",";
    out += key("foreignBuy") + jsonString(r.ForeignBuy) + ",";
    out += key("foreignSell") + jsonString(r.ForeignSell) + ",";
    out += key("cashBuy") + jsonString(r.CashBuy) + ",";
    out += key("cashSell") + jsonString(r.CashSell) + ",";
    out += key("publishDate") + jsonString(r.PublishDate) + ",";
    out += key("publishTime") + jsonString(r.PublishTime) + "}";
  }
  return out + "]}";
}

// Covers the message and all ten text fields of every record, the texts encode writes.
bool allValidUtf8(const GetLatestBody& body) {
  if (!IsValidUtf8(body.Message)) return false;
  for (const GetLatestData& r : body.Data) {
    for (const std::string* text :
         {&r.CurrencyType, &r.CurrencyCHName, &r.CurrencyENName, &r.Reference, &r.ForeignBuy,
          &r.ForeignSell, &r.CashBuy, &r.CashSell, &r.PublishDate, &r.PublishTime}) {
      if (!IsValidUtf8(*text)) return false;
    }
  }
  return true;
}

// Same envelope, or both errors (whose texts may name different offsets).
bool sameOutcome(const std::expected<GetLatestBody, rates::Error>& a,
                 const std::expected<GetLatestBody, rates::Error>& b) {
  // Equal when both fail, or both succeed with equal envelopes; error texts are not compared.
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

}  // namespace

// Decodes the same bytes both as the whole envelope and as the records alone, then checks that
// they agree; returns an empty string when every check passes.
std::string CheckDecode(Input data) {
  const std::string_view body(reinterpret_cast<const char*>(data.data()), data.size());
  const auto envelope = rates::DecodeLatestBody(body);
  const auto records = rates::DecodeLatest(body);

  // Three cases: the envelope fails and the records must fail with the same text; a non-zero code
  // must give a records error naming it; a zero code must give exactly the envelope's Data.
  if (!envelope) {
    if (envelope.error().message.empty()) return "DecodeLatestBody failed with an empty error text";
    if (records || records.error().message != envelope.error().message) {
      return "DecodeLatest does not pass the decoder's error on";
    }
  } else if (envelope->Code != 0) {
    // For code 5 the records error must read "resp code is 5, body is " followed by CutQuote of
    // the body.
    const std::string want =
        "resp code is " + std::to_string(envelope->Code) + ", body is " + rates::CutQuote(body);
    if (records || records.error().message != want)
      return "DecodeLatest gives the wrong error for a non-zero code";
  } else if (!records || *records != envelope->Data) {
    return "DecodeLatest does not give the records of a zero code";
  }

  // Whatever the answer, an error quotes a bounded part of it.
  if (!records && records.error().message.size() > rates::kMaxQuoteBytes + 512) {
    return "the error text quotes too much of the answer: " +
           Printable(records.error().message.substr(0, 200));
  }

  // White space around the value changes nothing.
  if (!sameOutcome(envelope, rates::DecodeLatestBody(" \t\r\n" + std::string(body) + "\n "))) {
    return "white space around the body changes the outcome";
  }
  // The remaining checks need a body that decodes.
  if (!envelope) return "";

  // Nothing may follow the value.
  for (const char* tail : {"x", "{}", "0", "\"\""}) {
    // Each tail (a letter, an object, a number, a string) placed after a decodable value must make
    // decoding fail.
    if (rates::DecodeLatestBody(std::string(body) + tail)) {
      return std::string("the body followed by ") + tail + " still decodes";
    }
  }

  // What was decoded, written out again, decodes to the same envelope.
  if (allValidUtf8(*envelope)) {
    // The input length's parity picks the key case, so odd lengths test upper-case keys and even
    // ones the usual spelling.
    const bool upper = data.size() % 2 == 1;
    const std::string again = encode(*envelope, upper);
    const auto redecoded = rates::DecodeLatestBody(again);
    // The envelope written out again must decode, and to the same envelope.
    if (!redecoded) return "the re-encoded envelope fails: " + redecoded.error().message;
    if (*redecoded != *envelope)
      return "the re-encoded envelope decodes differently: " + Printable(again);
  }
  return "";
}

}  // namespace valquin::fuzz
