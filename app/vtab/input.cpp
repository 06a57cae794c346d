/*
 * Reads records from a file descriptor or memory, as CSV or as JSON, and splits them into cells.
 * ByteSource keeps a window over its bytes that readers inspect with Available and trim with
 * Consume. Fill reads a fresh chunk only once the window is used up, while More keeps the
 * unconsumed tail and appends to it. CsvReader runs a state machine over the window; JsonReader
 * cuts the input into array elements or lines, decodes each with nlohmann's ordered_json, and
 * grows one column list as new keys appear. Both readers bound each record by a byte limit and
 * report errors with the record's first line.
 */
#include "app/vtab/input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>

namespace valquin::vtab {
namespace {

// The UTF-8 byte order mark, dropped once at the very start of the input.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A limit that is a whole number of MiB is given in MiB: 16777216 gives "record longer than 16
// MiB", while 1000 gives "record longer than 1000 bytes".
std::string tooLong(std::size_t limit) {
  if (limit % (std::size_t{1} << 20) == 0) {
    return "record longer than " + std::to_string(limit >> 20) + " MiB";
  }
  return "record longer than " + std::to_string(limit) + " bytes";
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Wraps a descriptor; owned decides whether the destructor closes it, and standard input is passed
// unowned.
ByteSource::ByteSource(int fd, bool owned) : fd_(fd), owned_(owned) {}

ByteSource::ByteSource(std::string_view memory) : data_(memory.data()), end_(memory.size()) {}

// Memory served at most piece bytes per read through buffer_, so records can be split anywhere. A
// zero piece becomes one, because a zero-byte read would be taken for the end of input.
ByteSource::ByteSource(std::string_view memory, std::size_t piece)
    : memory_(memory), piece_(piece == 0 ? 1 : piece) {}

ByteSource::~ByteSource() {
  if (owned_ && fd_ >= 0) close(fd_);
}

// Follows read's contract: the byte count, 0 at the end, negative with errno set on failure. From
// memory it copies the smallest of most, piece_ and what is left, which is 0 once memory is empty.
long ByteSource::readSome(char* into, std::size_t most) {
  if (fd_ >= 0) return read(fd_, into, most);
  const std::size_t n = std::min({most, piece_, memory_.size()});
  std::memcpy(into, memory_.data(), n);
  memory_.remove_prefix(n);
  return static_cast<long>(n);
}

// True while unconsumed bytes remain. Otherwise it reads one chunk into the start of buffer_,
// returns false at the end with an empty window, retries after EINTR, and turns any other failure
// into strerror's text.
std::expected<bool, std::string> ByteSource::Fill() {
  if (pos_ < end_) return true;
  if (fd_ < 0 && piece_ == 0) return false;
  // Everything is consumed: the buffer is reused from its start.
  if (buffer_.size() < chunk()) buffer_.resize(chunk());
  for (;;) {
    const ssize_t n = readSome(buffer_.data(), chunk());
    if (n > 0) {
      data_ = buffer_.data();
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      pos_ = end_ = 0;
      return false;
    }
    if (errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
  }
}

// Keeps the unconsumed bytes and appends a chunk after them. For example, with end_ 4096 and pos_
// 4090, six bytes move to the front and the read lands at offset 6. It returns false at the end,
// but the kept bytes stay available, so callers can still look at a partial prefix.
std::expected<bool, std::string> ByteSource::More() {
  if (fd_ < 0 && piece_ == 0) return false;
  const std::size_t kept = end_ - pos_;
  // Memory given whole is never copied into buffer_, so only a buffered window is compacted.
  if (data_ == buffer_.data() && pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
  }
  if (buffer_.size() < kept + chunk()) buffer_.resize(kept + chunk());
  for (;;) {
    const ssize_t n = readSome(buffer_.data() + kept, chunk());
    if (n >= 0) {
      data_ = buffer_.data();
      pos_ = 0;
      end_ = kept + static_cast<std::size_t>(n);
      return n > 0;
    }
    if (errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
  }
}

// Reads on while the window is a proper prefix of the mark, so a mark split across one-byte reads
// is still found. Input that ends inside a partial mark is left as it is, and only a complete mark
// is consumed.
std::expected<void, std::string> ByteSource::SkipBom() {
  while (Available().size() < kBom.size() && kBom.starts_with(Available())) {
    auto more = More();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
  }
  if (Available().starts_with(kBom)) Consume(kBom.size());
  return {};
}

std::expected<std::unique_ptr<ByteSource>, std::string> OpenInput(const std::string& path) {
  // "-" is standard input, not owned, so it is never closed.
  if (path == "-") return std::make_unique<ByteSource>(0, false);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  struct stat st {};
  // Opening a directory read-only can succeed, so it is rejected here with EISDIR's text. If fstat
  // itself fails, the file is still returned.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return std::unexpected(std::string(std::strerror(EISDIR)));
  }
  return std::make_unique<ByteSource>(fd, true);
}

std::string InputName(const std::string& path) { return path == "-" ? "(standard input)" : path; }

// Peeks at the first byte that is not white space, without consuming it. It returns '\0' for empty
// or all-blank input, and also once more than kMaxRecordBytes of blank space has been seen.
std::expected<char, std::string> FirstSignificantByte(ByteSource& in) {
  if (auto skipped = in.SkipBom(); !skipped) return std::unexpected(skipped.error());
  // Reads on while there is only white space, as far as a record may reach.
  for (std::size_t looked = 0;;) {
    const std::string_view bytes = in.Available();
    const auto it = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(looked), bytes.end(),
                                 [](char c) { return !isSpace(c); });
    if (it != bytes.end()) return *it;
    // More keeps the bytes already scanned at the front of the window, so the next search starts
    // past them.
    looked = bytes.size();
    if (looked > kMaxRecordBytes) return '\0';
    auto more = in.More();
    if (!more) return std::unexpected(more.error());
    if (!*more) return '\0';
  }
}

// Fills out with the next record's cells and the line it begins on, and returns false when only
// blank lines or nothing remain. A field's bytes are carried in field between windows, so a record
// may span any number of reads.
std::expected<bool, InputError> CsvReader::Next(Record& out) {
  out.cells.clear();
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, CarriageReturn };
  State state = State::FieldStart;
  // The CR being looked at follows a closing quote: only CR LF may come
  // there; elsewhere a lone CR is a character of the field.
  bool crAfterQuote = false;
  // Bytes of all fields plus sizeof(std::string) per field, checked against maxRecord_.
  std::size_t recordBytes = 0;
  // The record's first line, which moves past each blank line before the record begins.
  std::int64_t start = line_;
  std::string field;
  bool any = false;  // the record has begun (a field or a delimiter was read)

  // Each field costs a std::string besides its bytes: counted, so that a
  // line of delimiters is bounded as a line of text is.
  auto endField = [&] {
    out.cells.push_back(std::move(field));
    field.clear();
    recordBytes += sizeof(std::string);
  };
  // A line feed, the bytes up to `next` read: it ends the record if one has
  // begun; a blank line only moves the record's first line on.
  auto endLine = [&](std::size_t next) {
    ++line_;
    if (!any) {
      start = line_;
      return false;
    }
    endField();
    // Only the bytes through this line feed are consumed, so the next call resumes right after
    // them; a blank line leaves consuming to the end of the pass.
    in_.Consume(next);
    out.line = start;
    return true;
  };

  // The mark is looked for only on the first call.
  if (!started_) {
    started_ = true;
    if (auto skipped = in_.SkipBom(); !skipped) {
      return std::unexpected(InputError{skipped.error(), 0});
    }
  }
  for (;;) {
    auto more = in_.Fill();
    if (!more) return std::unexpected(InputError{more.error(), 0});
    const std::string_view bytes = in_.Available();
    if (!*more) {
      // End of input.
      switch (state) {
        case State::Quoted:
          return std::unexpected(InputError{"unterminated quoted field", start});
        case State::CarriageReturn:
          // After a closing quote the CR can only end the line (anything
          // else there is an error); elsewhere it is the field's last
          // character.
          if (!crAfterQuote) field.push_back('\r');
          endField();
          break;
        // Input ending right after a delimiter still has its empty last field: "a," yields two
        // cells. Input with nothing begun yields none.
        case State::FieldStart:
          if (any) endField();
          break;
        case State::Unquoted:
        case State::QuoteInQuoted:
          endField();
          break;
      }
      if (out.cells.empty()) return false;
      out.line = start;
      return true;
    }
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
      const char c = bytes[i];
      switch (state) {
        case State::FieldStart:
          // A quote opens a quoted field only at the start of a field; elsewhere it is an ordinary
          // byte of an unquoted field.
          if (c == '"') {
            state = State::Quoted;
            any = true;
            ++i;
            break;
          }
          if (c == '\n') {
            ++i;
            if (endLine(i)) return true;
            break;
          }
          if (c == '\r') {
            crAfterQuote = false;
            state = State::CarriageReturn;
            ++i;
            break;
          }
          if (c == delimiter_) {
            any = true;
            endField();
            ++i;
            break;
          }
          // Not consumed: the Unquoted case reads this byte as the start of its run.
          any = true;
          state = State::Unquoted;
          break;
        case State::Unquoted: {
          // The run of ordinary bytes up to the next delimiter or line end.
          std::size_t j = i;
          while (j < n && bytes[j] != delimiter_ && bytes[j] != '\n' && bytes[j] != '\r') ++j;
          field.append(bytes.data() + i, j - i);
          recordBytes += j - i;
          if (recordBytes > maxRecord_) {
            return std::unexpected(InputError{tooLong(maxRecord_), start});
          }
          i = j;
          // The run reached the end of the window; the field goes on after the next Fill.
          if (i == n) break;
          const char e = bytes[i];
          ++i;
          if (e == delimiter_) {
            endField();
            state = State::FieldStart;
          } else if (e == '\n') {
            if (endLine(i)) return true;
            state = State::FieldStart;
          } else {
            crAfterQuote = false;
            state = State::CarriageReturn;
          }
          break;
        }
        case State::Quoted: {
          // Takes everything up to the next quote in one step. Line feeds inside the field advance
          // line_, so later records get the right lines, while start stays on the record's first
          // line.
          const char* q = static_cast<const char*>(std::memchr(bytes.data() + i, '"', n - i));
          const std::size_t j = q == nullptr ? n : static_cast<std::size_t>(q - bytes.data());
          line_ += std::count(bytes.data() + i, bytes.data() + j, '\n');
          field.append(bytes.data() + i, j - i);
          recordBytes += j - i;
          i = j;
          if (i < n) {
            ++i;
            state = State::QuoteInQuoted;
          }
          break;
        }
        case State::QuoteInQuoted:
          // A quote right after a quote is an escaped one, so the field "a""b" holds a"b. The
          // state survives a window boundary, so such a pair may be split across reads.
          if (c == '"') {
            field.push_back('"');
            ++recordBytes;
            state = State::Quoted;
            ++i;
          } else if (c == delimiter_) {
            endField();
            state = State::FieldStart;
            ++i;
          } else if (c == '\n') {
            ++i;
            if (endLine(i)) return true;
            state = State::FieldStart;
          } else if (c == '\r') {
            crAfterQuote = true;
            state = State::CarriageReturn;
            ++i;
          } else {
            // For example, "ab"c is rejected.
            return std::unexpected(InputError{"text after a closing quote", start});
          }
          break;
        case State::CarriageReturn:
          if (c == '\n') {
            // CR LF ends the line as LF does.
            ++i;
            if (endLine(i)) return true;
            state = State::FieldStart;
          } else if (crAfterQuote) {
            return std::unexpected(InputError{"text after a closing quote", start});
          } else {
            // A lone CR is a character of the field.
            field.push_back('\r');
            ++recordBytes;
            any = true;
            state = State::Unquoted;
          }
          break;
      }
      // The Quoted case appends its whole run before this check, so the limit is enforced per step
      // rather than per byte.
      if (recordBytes > maxRecord_) {
        return std::unexpected(InputError{tooLong(maxRecord_), start});
      }
    }
    // The whole window is consumed; an unfinished record lives on only in the local state.
    in_.Consume(n);
  }
}

// The column index of every key seen, for the lookup per value.
struct JsonReader::KeyIndex {
  std::unordered_map<std::string, std::size_t> byKey;
};

// Skips white space across reads, counting line feeds. It returns true when a non-space byte is
// waiting and false at the end.
std::expected<bool, InputError> JsonReader::skipSpace() {
  for (;;) {
    auto more = in_.Fill();
    if (!more) return std::unexpected(InputError{more.error(), 0});
    if (!*more) return false;
    std::string_view bytes = in_.Available();
    std::size_t i = 0;
    while (i < bytes.size() && isSpace(bytes[i])) {
      if (bytes[i] == '\n') ++line_;
      ++i;
    }
    in_.Consume(i);
    if (i < bytes.size()) return true;
  }
}

// One JSON text per line, with blank lines skipped before it. The line feed is consumed but not
// kept or counted against the limit, and a last line without a line feed still counts.
std::expected<bool, InputError> JsonReader::nextLine(std::string& text, std::int64_t& line) {
  auto some = skipSpace();
  if (!some || !*some) return some;
  line = line_;
  text.clear();
  for (;;) {
    auto more = in_.Fill();
    if (!more) return std::unexpected(InputError{more.error(), 0});
    if (!*more) return true;
    const std::string_view bytes = in_.Available();
    const auto nl = bytes.find('\n');
    const std::size_t take = nl == std::string_view::npos ? bytes.size() : nl;
    if (text.size() + take > maxRecord_)
      return std::unexpected(InputError{tooLong(maxRecord_), line});
    text.append(bytes.substr(0, take));
    if (nl != std::string_view::npos) {
      in_.Consume(nl + 1);
      ++line_;
      return true;
    }
    in_.Consume(take);
  }
}

// Cuts out the next element after the opening bracket. The closing bracket ends the array and
// switches shape_ to Done, after which only white space may follow.
std::expected<bool, InputError> JsonReader::nextArrayElement(std::string& text,
                                                             std::int64_t& line) {
  auto some = skipSpace();
  if (!some) return some;
  if (!*some) return std::unexpected(InputError{"unterminated JSON array", line_});
  char c = in_.Available().front();
  if (c == ']') {
    in_.Consume(1);
    shape_ = Shape::Done;
    // Nothing but white space may follow the array.
    some = skipSpace();
    if (!some) return some;
    if (*some) return std::unexpected(InputError{"text after the JSON array", line_});
    return false;
  }
  // Every element after the first must be preceded by a comma.
  if (!first_) {
    if (c != ',')
      return std::unexpected(InputError{"expected ',' or ']' in the JSON array", line_});
    in_.Consume(1);
    some = skipSpace();
    if (!some) return some;
    if (!*some) return std::unexpected(InputError{"unterminated JSON array", line_});
    c = in_.Available().front();
  }
  first_ = false;
  line = line_;
  text.clear();
  // The element's extent: brackets counted outside strings. The element's
  // own syntax is the decoder's to check.
  int depth = 0;
  bool inString = false, escaped = false;
  for (;;) {
    auto more = in_.Fill();
    if (!more) return std::unexpected(InputError{more.error(), 0});
    if (!*more) return std::unexpected(InputError{"unterminated JSON array", line});
    const std::string_view bytes = in_.Available();
    std::size_t i = 0;
    bool done = false;
    for (; i < bytes.size(); ++i) {
      const char b = bytes[i];
      if (b == '\n') ++line_;
      if (inString) {
        if (escaped) {
          escaped = false;
        } else if (b == '\\') {
          escaped = true;
        } else if (b == '"') {
          inString = false;
        }
        continue;
      }
      if (b == '"') {
        inString = true;
      } else if (b == '{' || b == '[') {
        ++depth;
      } else if (b == '}' || b == ']') {
        if (depth == 0) {  // the array's own end
          done = true;
          break;
        }
        if (--depth == 0) {
          ++i;
          done = true;
          break;
        }
      } else if (b == ',' && depth == 0) {
        done = true;
        break;
      }
    }
    // Checked before appending, so text never exceeds maxRecord_.
    if (text.size() + i > maxRecord_) return std::unexpected(InputError{tooLong(maxRecord_), line});
    text.append(bytes.substr(0, i));
    in_.Consume(i);
    if (done) return true;
  }
}

// The first call decides the shape: input whose first significant byte is '[' is one array;
// anything else is read as one JSON text per line.
std::expected<bool, InputError> JsonReader::nextText(std::string& text, std::int64_t& line) {
  if (shape_ == Shape::Unknown) {
    if (auto skipped = in_.SkipBom(); !skipped) {
      return std::unexpected(InputError{skipped.error(), 0});
    }
    auto some = skipSpace();
    if (!some || !*some) return some;
    if (in_.Available().front() == '[') {
      in_.Consume(1);
      shape_ = Shape::Array;
    } else {
      shape_ = Shape::Lines;
    }
  }
  switch (shape_) {
    case Shape::Array:
      return nextArrayElement(text, line);
    case Shape::Lines:
      return nextLine(text, line);
    default:
      return false;
  }
}

namespace {

// "parse error at line 2, column 5: syntax error …" → the part after the
// position, and the line within the record.
std::pair<std::string, std::int64_t> describeParseError(const nlohmann::json::parse_error& e) {
  // Returns the message text and the line within the record. The number after "at line " (eight
  // characters) is that line; when there is no "column ", the text after "] " is used instead. The
  // line is clamped to at least 1.
  std::string what = e.what();
  std::int64_t line = 1;
  if (const auto at = what.find("at line "); at != std::string::npos) {
    line = std::strtoll(what.c_str() + at + 8, nullptr, 10);
  }
  if (const auto colon = what.find(": ", what.find("column ")); colon != std::string::npos) {
    what = what.substr(colon + 2);
  } else if (const auto bracket = what.find("] "); bracket != std::string::npos) {
    what = what.substr(bracket + 2);
  }
  return {"invalid JSON: " + what, line < 1 ? 1 : line};
}

}  // namespace

// Each record starts with one empty cell per known column; a key not seen before adds a column at
// the end. For example, {"a":1,"b":"x"} then {"c":null,"a":2} gives columns a, b, c with cells
// "1","x" and "2","","". Strings are kept as they are, null becomes empty, and other values are
// compact JSON with invalid UTF-8 replaced.
std::expected<bool, InputError> JsonReader::Next(Record& out) {
  if (!index_) index_ = std::make_shared<KeyIndex>();
  std::string text;
  std::int64_t line = 0;
  auto got = nextText(text, line);
  if (!got || !*got) return got;
  nlohmann::ordered_json value;
  try {
    value = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    auto [message, within] = describeParseError(e);
    return std::unexpected(InputError{std::move(message), line + within - 1});
  }
  if (!value.is_object()) {
    return std::unexpected(InputError{"a JSON record must be an object", line});
  }
  out.cells.assign(columns_.size(), std::string());
  for (const auto& [key, v] : value.items()) {
    auto [it, added] = index_->byKey.try_emplace(key, columns_.size());
    if (added) {
      columns_.push_back(key);
      out.cells.emplace_back();
    }
    std::string& cell = out.cells[it->second];
    if (v.is_string()) {
      cell = v.get<std::string>();
    } else if (v.is_null()) {
      cell.clear();
    } else {
      cell = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  out.line = line;
  return true;
}

// An optional sign, digits, an optional fraction with at least one digit, and an optional signed
// exponent, covering the whole text. So "-2.5e+3" is true, while "1.", ".5" and "" are false.
bool IsNumber(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// True for empty text and for "-", "--" and "N/A".
bool IsPlaceholder(std::string_view t) { return t.empty() || t == "-" || t == "--" || t == "N/A"; }

}  // namespace valquin::vtab
