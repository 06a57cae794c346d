#pragma once
// One error type for the table engine and everything that draws with it:
// a message and an optional cause, passed around as a value.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace valquin::table {

// A failure: its message and, optionally, the error that caused it.
class Error {
 public:
  Error() = default;
  // An error with a message and no cause.
  explicit Error(std::string message) : message_(std::move(message)) {}
  // An error with a message, wrapping cause.
  Error(std::string message, Error cause)
      : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

  // The message of this error alone, without its cause.
  const std::string& Message() const noexcept { return message_; }
  // The error this one wraps, or nullptr.
  const Error* Cause() const noexcept { return cause_.get(); }
  // The whole chain, "message: cause: cause …".
  std::string What() const {
    std::string out = message_;
    for (const Error* c = Cause(); c != nullptr; c = c->Cause()) {
      out += ": ";
      out += c->message_;
    }
    return out;
  }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

// "Ok, or an error": what an operation without a result gives.
using Status = std::expected<void, Error>;

// Shorthand for returning an error from a function giving std::expected.
inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected(Error(std::move(message)));
}
// The same, wrapping cause.
inline std::unexpected<Error> Fail(std::string message, Error cause) {
  return std::unexpected(Error(std::move(message), std::move(cause)));
}

}  // namespace valquin::table
