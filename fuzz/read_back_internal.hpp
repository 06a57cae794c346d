#pragma once
// The project's readers of Markdown, HTML and CSV (renderer/testdata/
// read_back.py), kept running in one child process (fuzz/read_back_server.py)
// for the whole run: a document in, the reader's JSON out.
//
//   if (const auto* reader = ReadBack::Get(); reader->Has("csv"))
//     auto records = reader->Read("csv", document, ',');   // json, or why not

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

extern char** environ;

namespace valquin::fuzz {

class ReadBack {
 public:
  // The one reader of this process, started at the first call.
  static ReadBack* Get() {
    static ReadBack reader;
    return &reader;
  }

  // The reader reads documents of kind ("markdown", "html", "csv").
  bool Has(std::string_view kind) const {
    return (" " + kinds_ + " ").find(" " + std::string(kind) + " ") != std::string::npos;
  }

  // What kind's reader makes of document: its JSON, or why there is none
  // (the reader's own {"error": …} is a JSON answer).
  std::expected<nlohmann::json, std::string> Read(std::string_view kind, std::string_view document,
                                                  char delimiter = ',') const {
    if (to_ < 0) return std::unexpected("the reader is not running");
    const std::string head = std::string(kind) + " " +
                             std::to_string(static_cast<unsigned char>(delimiter)) + " " +
                             std::to_string(document.size()) + "\n";
    if (!writeAll(head) || !writeAll(document)) return std::unexpected(stopped());
    std::string line;
    if (!readLine(line)) return std::unexpected(stopped());
    nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
    if (answer.is_discarded()) return std::unexpected("the reader answered no JSON: " + line);
    return answer;
  }

  ReadBack(const ReadBack&) = delete;
  ReadBack& operator=(const ReadBack&) = delete;

 private:
  ReadBack() {
    // A reader that dies must fail the check that wrote to it, not end the run.
    std::signal(SIGPIPE, SIG_IGN);
    if (access(kPython, X_OK) != 0) return;
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string script = std::string(VALQUIN_SOURCE_DIR) + "/fuzz/read_back_server.py";
    char* argv[] = {const_cast<char*>(kPython), script.data(), nullptr};
    const int spawned = posix_spawn(&pid_, kPython, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(in[1]);
      close(out[0]);
      return;
    }
    to_ = in[1];
    from_ = out[0];
    std::string ready;
    if (!readLine(ready) || !ready.starts_with("ready")) return;
    kinds_ = ready.substr(5);
    if (!kinds_.empty()) kinds_.erase(0, 1);
  }

  ~ReadBack() {
    if (to_ >= 0) close(to_);  // the reader ends at the end of its input
    if (from_ >= 0) close(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // Why the reader is gone, as far as its exit tells.
  std::string stopped() const {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return "the reader stopped";
    if (WIFSIGNALED(status))
      return "the reader stopped: signal " + std::to_string(WTERMSIG(status));
    return "the reader stopped: status " + std::to_string(WEXITSTATUS(status));
  }

  // The pipes are read and written directly: the fuzzer's timer signals
  // interrupt the calls, which are then tried again.
  bool writeAll(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = write(to_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool readLine(std::string& line) const {
    line.clear();
    for (;;) {
      if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
        line.assign(buffer_, 0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      char chunk[4096];
      const ssize_t n = read(from_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  static constexpr const char* kPython = "/usr/bin/python3";
  pid_t pid_ = 0;
  int to_ = -1;
  int from_ = -1;
  mutable std::string buffer_;  // read from the reader, not yet taken
  std::string kinds_;
};

}  // namespace valquin::fuzz
