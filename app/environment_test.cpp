// The tool in a hostile environment: standard streams closed or full, broken
// .editorconfig files up the tree, and terminal and locale variables that are
// not UTF-8. Each case runs the real executables as child processes; the
// rate sheet comes from the local HTTPS test server on 127.0.0.1.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "testing/https_server.hpp"

namespace valquin::app {
namespace {

using namespace ::valquin::testing;

// Two quotations, one holding a tab so that printing the sheet needs the tab
// width (and with it the environment and the .editorconfig files).
constexpr std::string_view kAnswer =
    R"({"code":0,"message":"success","data":[)"
    R"({"currencyCHName":"美元","currencyENName":"US\tD","foreignBuy":"710.79","foreignSell":"712.93",)"
    R"("cashBuy":"707.59","cashSell":"716.13","publishDate":"2025-11-04","publishTime":"10:30:02"},)"
    R"({"currencyCHName":"港币","currencyENName":"HKD","foreignBuy":"91.40","foreignSell":"91.68",)"
    R"("cashBuy":"90.99","cashSell":"92.09","publishDate":"2025-11-04","publishTime":"10:27:51"}]})";

// An address on 127.0.0.1 where nothing listens: the port of a socket that
// was bound and closed again.
std::string closedPortUrl() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  close(fd);
  EXPECT_TRUE(bound) << "no free port on 127.0.0.1";
  return "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok";
}

struct Launch {
  std::vector<std::string> argv;  // program and arguments
  std::vector<std::string> env;   // NAME=value on top of a neutral environment
  std::string redirect;           // shell redirections of the child's streams: ">&-", "2>/dev/full"
  std::string dir = ".";          // working directory
  int seconds = 10;               // time limit
};

// Runs the child through sh, which sets the working directory and the
// redirections and then becomes the program, under a time limit: a hang
// comes back as status 124.
ChildResult launch(const Launch& l) {
  std::vector<std::string> argv = {"/bin/sh", "-c",
                                   "cd \"$0\" || exit 97; exec timeout -k 1 " +
                                       std::to_string(l.seconds) + " \"$@\" " + l.redirect,
                                   l.dir};
  argv.insert(argv.end(), l.argv.begin(), l.argv.end());
  ChildOptions options;
  options.env =
      environmentWith(l.env, {"TABWIDTH", "TS", "VIM_TABSTOP", "TERM", "LANG", "LC_ALL", "LC_CTYPE",
                              "RUNEWIDTH_EASTASIAN", "TERM_PROGRAM", "TERM_PROGRAM_WSL",
                              "VTE_VERSION", "ALACRITTY_LOG", "VALQUIN_TESTBED_URL",
                              "VALQUIN_TESTBED_ROOTS", "VALQUIN_TESTBED_TIMEOUT_MS"});
  return runChild(argv, options);
}

class EnvironmentTest : public ::testing::Test {
 protected:
  // The testbed fetching from the test server, or from nowhere.
  Launch sheet(std::vector<std::string> env = {}) const {
    env.push_back("VALQUIN_TESTBED_URL=" + server_.url("/ok"));
    env.push_back("VALQUIN_TESTBED_ROOTS=" + certsDir() + "/ca.pem");
    env.push_back("VALQUIN_TESTBED_TIMEOUT_MS=5000");
    return {{testbedPath()}, env};
  }
  Launch failedFetch() const {
    return {{testbedPath()},
            {"VALQUIN_TESTBED_URL=" + closedPortUrl(), "VALQUIN_TESTBED_TIMEOUT_MS=2000"}};
  }

  TempDir dir_;
  TestServer server_{"localhost", "", dir_.write("answer.json", std::string(kAnswer))};
};

// Output that cannot be written is a lost sheet or author block: status 1
// and, where standard error still works, one dated line with the system's
// text. A failed fetch and the command line keep their status whatever
// becomes of the streams.
TEST_F(EnvironmentTest, ClosedOrFullStreams) {
  const Launch author{{valquinPath(), "-author"}};
  const Launch badSwitch{{valquinPath(), "-author=maybe"}};
  const Launch help{{valquinPath(), "--help"}};
  const std::string closed = kDatePrefix + kOutputLeadIn + "Bad file descriptor\r\n";
  const std::string full = kDatePrefix + kOutputLeadIn + "No space left on device\r\n";
  const struct {
    const char* name;
    Launch launch;
    std::string redirect;
    int status;
    std::string err;  // pattern; ".*" for any
  } cases[] = {
      {"author block, output closed", author, ">&-", 1, closed},
      {"author block, output full", author, ">/dev/full", 1, full},
      {"sheet, output closed", sheet(), ">&-", 1, closed},
      {"sheet, output full", sheet(), ">/dev/full", 1, full},
      {"sheet, every stream closed", sheet(), "<&- >&- 2>&-", 1, ""},
      {"failed fetch, error stream closed", failedFetch(), "2>&-", 0, ""},
      {"failed fetch, error stream full", failedFetch(), "2>/dev/full", 0, ""},
      {"failed fetch, both streams full", failedFetch(), ">/dev/full 2>/dev/full", 0, ""},
      {"malformed switch, error stream closed", badSwitch, "2>&-", 2, ""},
      {"malformed switch, error stream full", badSwitch, "2>/dev/full", 2, ""},
      {"help, error stream full", help, "2>/dev/full", 0, ""},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    c.launch.redirect = c.redirect;
    const ChildResult got = launch(c.launch);
    EXPECT_EQ(got.status, c.status) << got.err;
    EXPECT_TRUE(std::regex_match(got.err, std::regex(c.err))) << got.err;
  }
}

// The output that did reach a working stream is still whole.
TEST_F(EnvironmentTest, OtherStreamStillCarriesItsOutput) {
  Launch failed = failedFetch();
  failed.redirect = ">&-";
  const ChildResult failure = launch(failed);
  EXPECT_EQ(failure.status, 0);
  EXPECT_NE(failure.err.find(kFailureLeadIn), std::string::npos) << failure.err;
  EXPECT_TRUE(failure.err.ends_with("\r\n")) << failure.err;

  Launch printed = sheet();
  printed.redirect = "2>&-";
  const ChildResult reference = launch(sheet());
  const ChildResult got = launch(printed);
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(reference.out.find("HKD"), std::string::npos) << reference.out;
  EXPECT_EQ(got.out, reference.out);
}

// A .editorconfig that cannot be read as a file is passed over: the search
// goes on up the tree and finds the tab width further up.
TEST_F(EnvironmentTest, BrokenEditorConfigIsPassedOver) {
  namespace fs = std::filesystem;
  const fs::path top = fs::path(dir_.path()) / "top";
  const fs::path near = top / "project";
  const fs::path cwd = near / "src";
  fs::create_directories(cwd);
  dir_.write("top/.editorconfig", "root = true\n[*]\ntab_width = 3\n");

  Launch inCwd = sheet();
  inCwd.dir = cwd.string();
  inCwd.seconds = 5;  // a file that never ends must not eat the machine's memory for long
  const ChildResult reference = launch(inCwd);
  ASSERT_EQ(reference.status, 0);
  ASSERT_NE(reference.out.find("HKD"), std::string::npos) << reference.err;
  // The tab is measured: another tab width gives another sheet.
  Launch otherWidth = inCwd;
  otherWidth.env.push_back("TABWIDTH=7");
  ASSERT_NE(launch(otherWidth).out, reference.out);

  const fs::path file = near / ".editorconfig";
  const struct {
    const char* name;
    void (*make)(const fs::path&);
  } cases[] = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
      {"a dangling link",
       [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere", p); }},
      {"a link to itself", [](const fs::path& p) { fs::create_symlink(p, p); }},
      {"a named pipe nobody writes", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }},
      {"a link to an endless device",
       [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"unreadable",
       [](const fs::path& p) {
         std::ofstream(p) << "[*]\ntab_width = 5\n";
         fs::permissions(p, fs::perms::none);
       }},
      {"bytes that are not text",
       [](const fs::path& p) {
         static constexpr char kBytes[] = "\xff\xfe\0[\x80*]\r\ntab_width\0= 5";
         std::ofstream(p, std::ios::binary) << std::string_view(kBytes, sizeof kBytes - 1);
       }},
      {"one line of a megabyte",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << "[*]\n" << std::string(1 << 20, 'x');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(file, ignored);
    c.make(file);
    if (std::string(c.name) == "unreadable" && geteuid() == 0) continue;  // root reads it anyway
    const ChildResult got = launch(inCwd);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, reference.out);
  }
}

// Variables that are not UTF-8 count as unknown: the sheet comes out as it
// does without them.
TEST_F(EnvironmentTest, VariablesThatAreNotUtf8) {
  const ChildResult reference = launch(sheet({"TABWIDTH=4"}));
  ASSERT_EQ(reference.status, 0);
  ASSERT_NE(reference.out.find("HKD"), std::string::npos) << reference.err;
  const std::string bad = "\xff\xfe\xc3(\xe2\x82";
  const std::vector<std::string> cases[] = {
      {"TERM=" + bad},
      {"TERM=xterm" + bad},
      {"TERM_PROGRAM=" + bad, "TERM=" + bad},
      {"LANG=" + bad},
      {"LANG=en_US." + bad},
      {"LC_ALL=" + bad, "LC_CTYPE=" + bad},
      {"LANG=\xc0\xae\xc0\xae_\xff\xff"},
      {"RUNEWIDTH_EASTASIAN=" + bad},
      {"VTE_VERSION=" + bad, "ALACRITTY_LOG=" + bad, "TERM_PROGRAM_WSL=" + bad},
  };
  for (auto env : cases) {
    SCOPED_TRACE(env.front());
    env.push_back("TABWIDTH=4");
    const ChildResult got = launch(sheet(env));
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, reference.out);
  }
  // Tab-width variables that are not numbers are passed over to the next.
  const std::vector<std::string> tabCases[] = {
      {"TABWIDTH=" + bad, "TS=4"},
      {"TS=" + bad, "VIM_TABSTOP=4"},
      {"TABWIDTH=4" + bad, "TS=-2", "VIM_TABSTOP=4"},
  };
  for (const auto& env : tabCases) {
    SCOPED_TRACE(env.front());
    const ChildResult got = launch(sheet(env));
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, reference.out);
  }
}

}  // namespace
}  // namespace valquin::app
