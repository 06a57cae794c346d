#pragma once
// The local HTTPS test server (rates/testdata/https_server.py) on 127.0.0.1,
// under the test certificates of rates/testdata/certs.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/process.hpp"

namespace valquin::testing {

inline std::string certsDir() { return sourceDir() + "/rates/testdata/certs"; }

// The local HTTPS test server, started on a free port of 127.0.0.1 and
// stopped when this object goes (or, at the latest, when the test process
// ends: the server exits when its standard input closes).
class TestServer {
 public:
  // cert: a base name under rates/testdata/certs ("localhost", "selfsigned",
  // "otherhost"). record: a directory for the raw requests, or empty.
  // answer: a file whose bytes /ok serves, or empty for the sample answer.
  // flags: more options of the server ("--legacy", "--tls10").
  explicit TestServer(const std::string& cert = "localhost", const std::string& record = "",
                      const std::string& answer = "", const std::vector<std::string>& flags = {}) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    // The system's interpreter when there is one: wrappers found first on
    // PATH (pyenv shims) can take a second or more just to start.
    const bool system = std::filesystem::exists("/usr/bin/python3");
    std::vector<std::string> argv = {system ? "/usr/bin/python3" : "/usr/bin/env",
                                     "python3",
                                     sourceDir() + "/rates/testdata/https_server.py",
                                     "--cert",
                                     certsDir() + "/" + cert + ".pem",
                                     "--key",
                                     certsDir() + "/" + cert + ".key"};
    if (system) argv.erase(argv.begin() + 1);
    if (!record.empty()) argv.insert(argv.end(), {"--record", record});
    if (!answer.empty()) argv.insert(argv.end(), {"--answer", answer});
    argv.insert(argv.end(), flags.begin(), flags.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    std::string line;
    char c = 0;
    while (spawned == 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (spawned != 0 || !line.starts_with("PORT "))
      throw std::runtime_error("test server did not start");
    port_ = std::stoi(line.substr(5));
  }
  ~TestServer() {
    close(stdin_);
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  // "https://localhost:<port><path>"
  std::string url(const std::string& path) const {
    return "https://localhost:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1;
  int port_ = 0;
};

// The raw requests a recording server stored, in arrival order.
inline std::vector<std::string> recordedRequests(const std::string& dir) {
  std::vector<std::string> requests;
  for (int n = 1; std::filesystem::exists(dir + "/" + std::to_string(n) + ".req"); ++n) {
    requests.push_back(readFile(dir + "/" + std::to_string(n) + ".req"));
  }
  return requests;
}

}  // namespace valquin::testing
