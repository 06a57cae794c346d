#pragma once
// Child processes for tests: the executables run with a chosen environment,
// their output collected, and the scratch directories they work in.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace valquin::testing {

inline std::string sourceDir() { return VALQUIN_SOURCE_DIR; }
inline std::string binaryDir() { return VALQUIN_BINARY_DIR; }

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A directory that is removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valquin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& content) const {
    std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::string path_;
};

// The environment of this process, with names removed and "NAME=value"
// entries added (an added name replaces the inherited one).
inline std::vector<std::string> environmentWith(const std::vector<std::string>& set,
                                                const std::vector<std::string>& unset = {}) {
  std::vector<std::string> names = unset;
  for (const std::string& entry : set) names.push_back(entry.substr(0, entry.find('=')));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

struct ChildOptions {
  std::vector<std::string> env = environmentWith({});
  bool closeStdoutEarly = false;  // the reader of standard output goes away at once
  bool closeStderrEarly = false;  // the same for standard error
  std::string stdoutPath;         // when set, standard output is this file ("/dev/full")
};

// Runs argv[0] (a path) to its end, collecting both output streams.
inline ChildResult runChild(const std::vector<std::string>& argv,
                            const ChildOptions& options = {}) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (options.stdoutPath.empty()) {
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  ChildResult result;
  if (options.closeStdoutEarly) close(outPipe[0]);
  if (options.closeStderrEarly) close(errPipe[0]);
  std::vector<pollfd> fds;
  if (!options.closeStdoutEarly) fds.push_back({outPipe[0], POLLIN, 0});
  if (!options.closeStderrEarly) fds.push_back({errPipe[0], POLLIN, 0});
  while (!fds.empty()) {
    poll(fds.data(), fds.size(), -1);
    for (std::size_t i = 0; i < fds.size();) {
      if (fds[i].revents == 0) {
        ++i;
        continue;
      }
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (fds[i].fd == errPipe[0] ? result.err : result.out)
            .append(buf, static_cast<std::size_t>(n));
        ++i;
      } else {
        close(fds[i].fd);
        fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// The two executables this build makes, and the start of their dated
// failure lines.
inline std::string valquinPath() { return binaryDir() + "/valquin"; }
inline std::string testbedPath() { return binaryDir() + "/valquin-testbed"; }
inline const std::string kDatePrefix = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )";
inline const std::string kFailureLeadIn = "获取工商银行牌价错误：";
// The start of the dated line for output that could not be written.
inline const std::string kOutputLeadIn = "写入标准输出错误：";

}  // namespace valquin::testing
