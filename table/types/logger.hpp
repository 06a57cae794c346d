#pragma once
// The engine's diagnostic trace: a named, levelled logger writing into an
// in-memory buffer. Off unless the table's Config::Debug is set; callers check
// Enabled() before building a message so that a disabled trace costs a branch.
//
//   auto log = Logger::New("table");
//   log->Enable(true);
//   log->Debug("render start");
//   log->Buffer();  // "[table] DEBUG render start\n"

#include <memory>
#include <string>
#include <string_view>

namespace valquin::table {

// The level of a trace line, written as DEBUG, INFO, WARN or ERROR.
enum class LogLevel { Debug, Info, Warn, Error };

// A named logger. Loggers made by Named share their parent's buffer and switch.
class Logger {
 public:
  // A logger with its own new buffer.
  static std::shared_ptr<Logger> New(std::string name) {
    return std::shared_ptr<Logger>(new Logger(std::move(name), std::make_shared<Shared>()));
  }
  // A logger under "parent.name" sharing this logger's buffer and switch.
  std::shared_ptr<Logger> Named(std::string_view name) const {
    return std::shared_ptr<Logger>(new Logger(name_ + "." + std::string(name), state_));
  }

  // Switches tracing on or off for every logger sharing this one's buffer.
  void Enable(bool on) noexcept { state_->enabled = on; }
  // Whether tracing is on.
  bool Enabled() const noexcept { return state_->enabled; }
  // The logger's name, dotted after its parents' names.
  const std::string& Name() const noexcept { return name_; }

  // Appends "[name] LEVEL message" and a line feed to the buffer while tracing is on.
  void Log(LogLevel level, std::string_view message) {
    if (!state_->enabled) return;
    static constexpr std::string_view kLevels[] = {"DEBUG", "INFO", "WARN", "ERROR"};
    std::string& out = state_->buffer;
    out += '[';
    out += name_;
    out += "] ";
    out += kLevels[static_cast<int>(level)];
    out += ' ';
    out += message;
    out += '\n';
  }
  // Log at level Debug.
  void Debug(std::string_view message) { Log(LogLevel::Debug, message); }
  // Log at level Info.
  void Info(std::string_view message) { Log(LogLevel::Info, message); }
  // Log at level Warn.
  void Warn(std::string_view message) { Log(LogLevel::Warn, message); }
  // Log at level Error.
  void Err(std::string_view message) { Log(LogLevel::Error, message); }

  // Everything traced so far by this logger and every logger Named from it.
  const std::string& Buffer() const noexcept { return state_->buffer; }

 private:
  struct Shared {
    bool enabled = false;
    std::string buffer;
  };
  Logger(std::string name, std::shared_ptr<Shared> state)
      : name_(std::move(name)), state_(std::move(state)) {}

  std::string name_;
  std::shared_ptr<Shared> state_;
};

// A table and its renderer trace through one shared logger.
using LoggerPtr = std::shared_ptr<Logger>;

}  // namespace valquin::table
