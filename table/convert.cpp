#include "table/convert.hpp"

#include <cxxabi.h>
#include <unicode/utf8.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <ios>

#include "table/format.hpp"

namespace valquin::table::detail {

namespace {

template <class Int>
std::string integerText(Int value) {
  std::array<char, 24> buffer{};  // 20 digits and a sign at most
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// chars_format::fixed without a precision is the shortest round-trip form with
// no exponent. Most numbers fit the stack buffer; 1e308 or a long double near
// its limits needs thousands of digits.
template <class Float>
std::string floatText(Float value) {
  std::array<char, 64> small{};
  auto result =
      std::to_chars(small.data(), small.data() + small.size(), value, std::chars_format::fixed);
  std::string text;
  if (result.ec == std::errc{}) {
    text.assign(small.data(), result.ptr);
  } else {
    for (std::size_t size = 512;; size *= 2) {
      text.resize(size);
      result =
          std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
      if (result.ec == std::errc{}) {
        text.resize(static_cast<std::size_t>(result.ptr - text.data()));
        break;
      }
    }
  }
  if (text == "-nan") text = "nan";  // the sign of a NaN means nothing to a reader
  return text;
}

// The value of key in a tag of space-separated key:"value" pairs. Scanning stops
// at the first pair that is not well formed.
std::optional<std::string> tagValue(std::string_view tag, std::string_view key) {
  while (!tag.empty()) {
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    std::size_t i = 0;
    while (i < tag.size() && static_cast<unsigned char>(tag[i]) > ' ' && tag[i] != ':' &&
           tag[i] != '"' && tag[i] != 0x7f) {
      ++i;
    }
    if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') return std::nullopt;
    const std::string_view name = tag.substr(0, i);
    tag.remove_prefix(i + 2);  // past :"
    std::string value;
    std::size_t j = 0;
    for (; j < tag.size() && tag[j] != '"'; ++j) {
      if (tag[j] == '\\' && j + 1 < tag.size()) ++j;
      value += tag[j];
    }
    if (j >= tag.size()) return std::nullopt;  // no closing quote
    tag.remove_prefix(j + 1);
    if (name == key) return value;
  }
  return std::nullopt;
}

const std::vector<std::string>& defaultTags() {
  static const std::vector<std::string> kTags{"json", "db"};
  return kTags;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string formatInteger(long long value) { return integerText(value); }
std::string formatInteger(unsigned long long value) { return integerText(value); }
std::string formatFloat(float value) { return floatText(value); }
std::string formatFloat(double value) { return floatText(value); }
std::string formatFloat(long double value) { return floatText(value); }

std::string encodeCharacter(char32_t c) {
  // Not a character (a surrogate or beyond U+10FFFF): the replacement mark.
  const UChar32 code = c < 0x110000 && !U_IS_SURROGATE(c) ? static_cast<UChar32>(c) : 0xFFFD;
  std::array<char, U8_MAX_LENGTH> buffer{};
  std::size_t length = 0;
  U8_APPEND_UNSAFE(buffer.data(), length, code);
  return std::string(buffer.data(), length);
}

std::string readerText(std::istream& in) {
  constexpr std::size_t kLimit = 512;
  std::string text(kLimit, '\0');
  std::string failure;
  if (in.bad()) {
    failure = std::make_error_code(std::io_errc::stream).message();
  } else {
    // With badbit in the mask the stream rethrows what its buffer threw, so the
    // cell can say what went wrong rather than only that something did.
    const std::ios::iostate mask = in.exceptions();
    try {
      in.exceptions(std::ios::badbit);
      in.read(text.data(), static_cast<std::streamsize>(kLimit));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    try {
      in.exceptions(mask);
    } catch (const std::ios_base::failure&) {
      // The caller's own mask fires on the state the read left; the cell text
      // below reports that state instead of letting the exception out.
    }
    if (failure.empty() && (in.bad() || (in.fail() && !in.eof()))) {
      failure = std::make_error_code(std::io_errc::stream).message();
    }
  }
  if (!failure.empty()) return "[reader error: " + failure + "]";
  const auto got = static_cast<std::size_t>(in.gcount());
  text.resize(got);
  if (got == kLimit) text += "…";
  return text;
}

std::string typeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
  std::free(demangled);
  replaceAll(name,
             "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
             "std::string");
  replaceAll(name, "std::basic_string_view<char, std::char_traits<char> >", "std::string_view");
  replaceAll(name, "std::__cxx11::", "std::");
  return name;
}

RecordCells recordCells(std::span<const FieldView> fields, const std::vector<std::string>* tags,
                        RecordPart want) {
  const std::vector<std::string>& keys = tags != nullptr ? *tags : defaultTags();
  const bool wantNames = want != RecordPart::Cells;
  const bool wantCells = want != RecordPart::Names;
  RecordCells out;
  if (wantNames) out.names.reserve(fields.size());
  if (wantCells) out.cells.reserve(fields.size());
  for (const FieldView& field : fields) {
    std::string value;
    for (const std::string& key : keys) {
      if (auto found = tagValue(field.tag, key); found.has_value() && !found->empty()) {
        value = std::move(*found);
        break;
      }
    }
    if (value == "-") continue;
    if (wantNames) {
      std::string_view name = std::string_view(value).substr(0, value.find(','));
      // A tag such as json:",omitempty" names no column: the field keeps its own name.
      if (name.empty()) name = field.name;
      out.names.push_back(Title(name));
    }
    if (wantCells) {
      const bool omitEmpty = value.find(",omitempty") != std::string::npos;
      out.cells.push_back(omitEmpty && field.ops->zero(field.value) ? std::string()
                                                                    : field.ops->text(field.value));
    }
  }
  return out;
}

std::string recordText(std::span<const FieldView> fields) {
  std::string text = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ' ';
    text += fields[i].ops->text(fields[i].value);
  }
  text += '}';
  return text;
}

bool allZero(std::span<const FieldView> fields) {
  for (const FieldView& field : fields) {
    if (!field.ops->zero(field.value)) return false;
  }
  return true;
}

}  // namespace valquin::table::detail
