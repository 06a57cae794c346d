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

enum class LogLevel { Debug, Info, Warn, Error };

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

  void Enable(bool on) noexcept { state_->enabled = on; }
  bool Enabled() const noexcept { return state_->enabled; }
  const std::string& Name() const noexcept { return name_; }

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
  void Debug(std::string_view message) { Log(LogLevel::Debug, message); }
  void Info(std::string_view message) { Log(LogLevel::Info, message); }
  void Warn(std::string_view message) { Log(LogLevel::Warn, message); }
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

using LoggerPtr = std::shared_ptr<Logger>;

}  // namespace valquin::table
