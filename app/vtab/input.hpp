#pragma once
// What vtab reads: bytes from a file, standard input or memory, and the
// records made of them.
//
//   auto in = OpenInput("data.csv");          // or OpenInput("-"): standard input
//   if (!in) report(in.error());              // "data.csv: No such file or directory"
//   CsvReader csv(**in, ',');
//   Record r;
//   while (auto more = csv.Next(r)) { if (!*more) break; use(r.cells, r.line); }
//
// Every reader gives one record at a time and keeps nothing of the records
// before it, so a stream's memory does not grow with its input.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace valquin::vtab {

// A record longer than this is refused, so that an unterminated quote or a
// line without end cannot take all memory.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{64} << 20;

// A failure to read: the message, and the line where the bad record starts
// (0 when the failure belongs to no line, such as a read error).
struct InputError {
  std::string message;
  std::int64_t line = 0;
};

// One record: its cells, and the line of the input where it starts (from 1).
struct Record {
  std::vector<std::string> cells;
  std::int64_t line = 0;
};

// Bytes read in large chunks from a file descriptor, or held in memory.
class ByteSource {
 public:
  // Reads fd, which the source closes when it owns it.
  ByteSource(int fd, bool owned);
  // Reads the bytes of memory, which must outlive the source.
  explicit ByteSource(std::string_view memory);
  // The same served piece bytes at a time, as a slow pipe would serve
  // them (tests and fuzzing: every record may straddle a read).
  ByteSource(std::string_view memory, std::size_t piece);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ~ByteSource();

  // The bytes read and not yet consumed; empty only at the end or after a
  // failure (see Fill).
  std::string_view Available() const noexcept { return {data_ + pos_, end_ - pos_}; }
  // Marks the first n available bytes as consumed.
  void Consume(std::size_t n) noexcept { pos_ += n; }
  // Reads more when everything available is consumed: false at the end of
  // the input, the system's text on a read error.
  std::expected<bool, std::string> Fill();
  // Reads another chunk behind the bytes available, consuming nothing: false
  // at the end of the input (always, for memory).
  std::expected<bool, std::string> More();
  // Consumes a UTF-8 byte order mark when the available bytes start with
  // one, reading as far as needed to tell.
  std::expected<void, std::string> SkipBom();

 private:
  // One read of the file, or of the next piece of memory.
  long readSome(char* into, std::size_t most);
  // The most one read asks for.
  std::size_t chunk() const noexcept { return piece_ != 0 ? piece_ : kChunk; }
  static constexpr std::size_t kChunk = std::size_t{1} << 18;  // a 9 MB file in 36 reads

  int fd_ = -1;
  bool owned_ = false;
  std::string_view memory_;  // the pieces still to serve
  std::size_t piece_ = 0;    // 0: memory served whole
  std::string buffer_;
  const char* data_ = nullptr;
  std::size_t pos_ = 0, end_ = 0;
};

// The source of a file argument: "-" is standard input; otherwise the file
// opened for reading, or the system's text ("No such file or directory").
std::expected<std::unique_ptr<ByteSource>, std::string> OpenInput(const std::string& path);

// The name of a file argument in messages: "(standard input)" for "-".
std::string InputName(const std::string& path);

// The first byte of the input that is not white space (after a UTF-8 byte
// order mark), reading as far as needed and consuming nothing; 0 for an
// empty input.
std::expected<char, std::string> FirstSignificantByte(ByteSource& in);

// Records of CSV (RFC 4180) or of TSV (the same with tabs): fields
// separated by delimiter, quoted with '"' when they hold it, a quote or a
// line break (a quote inside doubled); records ended by LF or CR LF; a
// UTF-8 byte order mark at the start skipped; blank lines skipped; spaces
// kept as they are. A quote inside an unquoted field is an ordinary
// character.
class CsvReader {
 public:
  // Reads in, which must outlive the reader; records longer than maxRecord
  // bytes are refused, each field counting the bytes of a std::string
  // besides its own (so that memory stays bounded for a line of commas too).
  CsvReader(ByteSource& in, char delimiter, std::size_t maxRecord = kMaxRecordBytes)
      : in_(in), delimiter_(delimiter), maxRecord_(maxRecord) {}

  // The next record into out (its cells replaced): true, or false at the
  // end of the input; an InputError for a bad record: "unterminated quoted
  // field", "text after a closing quote", "record longer than 64 MiB", or
  // a read error.
  std::expected<bool, InputError> Next(Record& out);

 private:
  ByteSource& in_;
  char delimiter_;
  std::size_t maxRecord_;
  std::int64_t line_ = 1;  // the line the next byte is on
  bool started_ = false;   // the byte order mark has been looked for
};

// Records of JSON: an array of objects, or JSON Lines (one object per line,
// blank lines skipped). Each object is decoded on its own; its keys become
// columns in the order they are first seen over the whole input, and its
// values cells: a text as it is, a number as JSON writes it, true and false
// as words, null as an empty cell, an array or object as compact JSON.
class JsonReader {
 public:
  // Reads in, which must outlive the reader; records longer than maxRecord
  // bytes are refused.
  explicit JsonReader(ByteSource& in, std::size_t maxRecord = kMaxRecordBytes)
      : in_(in), maxRecord_(maxRecord) {}

  // The next record into out, one cell per column known so far (Columns()),
  // in column order: true, or false at the end; an InputError naming the
  // line where the bad record starts.
  std::expected<bool, InputError> Next(Record& out);

  // Every key seen so far, in the order first seen.
  const std::vector<std::string>& Columns() const noexcept { return columns_; }

 private:
  enum class Shape { Unknown, Array, Lines, Done };
  // The text of the next record, and its first line.
  std::expected<bool, InputError> nextText(std::string& text, std::int64_t& line);
  std::expected<bool, InputError> nextArrayElement(std::string& text, std::int64_t& line);
  std::expected<bool, InputError> nextLine(std::string& text, std::int64_t& line);
  // Skips white space (and a byte order mark at the start): false at the end.
  std::expected<bool, InputError> skipSpace();

  ByteSource& in_;
  std::size_t maxRecord_;
  std::int64_t line_ = 1;
  Shape shape_ = Shape::Unknown;
  bool first_ = true;  // the array's first element is still to come
  std::vector<std::string> columns_;
  struct KeyIndex;
  std::shared_ptr<KeyIndex> index_;  // column of each key in columns_
};

// Whether text is a number: an optional sign, digits with an optional
// decimal point and fraction, an optional exponent ("-1.5e3"; not "1,234",
// ".5" or "1.").
bool IsNumber(std::string_view text);

// Whether text leaves a column's kind open: empty, "-", "--" or "N/A".
bool IsPlaceholder(std::string_view text);

}  // namespace valquin::vtab
