// Which terminal a writer's bytes reach: the descriptor each writer knows,
// and the width the terminal behind it reports.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "table/types/writer.hpp"
#include "testing/pseudo_terminal.hpp"

namespace valquin::table {
namespace {

using ::valquin::testing::PseudoTerminal;

// Owns both ends of a pipe, a descriptor that reaches no terminal; copying is deleted so each end
// is closed only once, by the destructor.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    for (int fd : fds) close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

TEST(TerminalWriter, ATerminalReportsItsColumnsAsItIsResized) {
  PseudoTerminal pty(60);
  DescriptorWriter out(pty.fd());
  EXPECT_TRUE(IsTerminal(out));
  EXPECT_EQ(TerminalColumns(out), 60);
  // The second reading shows the width is asked of the terminal again, not kept from the first
  // call.
  pty.resize(133);
  EXPECT_EQ(TerminalColumns(out), 133);
  ASSERT_TRUE(out.Write("ab\n"));
  EXPECT_EQ(pty.drain(), "ab\n");
}

// Every writer here gives false and 0 columns, including a DescriptorWriter over -1.
TEST(TerminalWriter, WritersThatReachNoTerminal) {
  Pipe pipe;
  std::ostringstream text;
  const std::unique_ptr<Writer> writers[] = {
      std::make_unique<DescriptorWriter>(pipe.fds[1]), std::make_unique<StringWriter>(),
      std::make_unique<NullWriter>(), std::make_unique<OstreamWriter>(text),
      std::make_unique<DescriptorWriter>(-1)};
  for (const auto& w : writers) {
    EXPECT_FALSE(IsTerminal(*w));
    EXPECT_EQ(TerminalColumns(*w), 0);
  }
  // The pipe's write end is still reported as the descriptor, though it is no terminal; an
  // OstreamWriter over a string stream has none and gives -1.
  EXPECT_EQ(writers[0]->Descriptor(), pipe.fds[1]);
  EXPECT_EQ(writers[3]->Descriptor(), -1);
}

TEST(TerminalWriter, StandardStreamsKnowTheirDescriptorUntilTheirBufferIsReplaced) {
  EXPECT_EQ(OstreamWriter(std::cout).Descriptor(), STDOUT_FILENO);
  EXPECT_EQ(OstreamWriter(std::cerr).Descriptor(), STDERR_FILENO);
  EXPECT_EQ(OstreamWriter(std::clog).Descriptor(), STDERR_FILENO);
  EXPECT_EQ(FileWriter(stdout).Descriptor(), STDOUT_FILENO);

  // A test that captures std::cout draws into a string, not onto a terminal.
  std::ostringstream captured;
  // Swaps std::cout's buffer for a string buffer, as a capturing test would.
  std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
  const int descriptor = OstreamWriter(std::cout).Descriptor();
  // The saved buffer goes back before the assertion, so the test's own output reaches the real
  // stream again.
  std::cout.rdbuf(saved);
  EXPECT_EQ(descriptor, -1);
}

TEST(TerminalWriter, StreamsAndFilesOverATerminal) {
  PseudoTerminal pty(72);
  // A libstdc++ stream buffer over the terminal's descriptor, through which OstreamWriter finds
  // the terminal.
  __gnu_cxx::stdio_filebuf<char> buffer(pty.fd(), std::ios::out);
  std::ostream stream(&buffer);
  OstreamWriter overStream(stream);
  EXPECT_EQ(TerminalColumns(overStream), 72);

  // A duplicate descriptor, so closing the FILE leaves pty.fd() open for drain.
  std::FILE* file = fdopen(dup(pty.fd()), "w");
  ASSERT_NE(file, nullptr);
  FileWriter overFile(file);
  EXPECT_EQ(TerminalColumns(overFile), 72);
  ASSERT_TRUE(overFile.Write("x"));
  // Flushes "x" out of the FILE's buffer so drain can read it.
  std::fflush(file);
  std::fclose(file);
  EXPECT_EQ(pty.drain(), "x");
}

// Only the first member is asked, even through a nested MultiWriter; with the terminal second, or
// no members, there is no terminal.
TEST(TerminalWriter, AFanOutAnswersForItsFirstMember) {
  PseudoTerminal pty(50);
  auto terminal = std::make_shared<DescriptorWriter>(pty.fd());
  auto copy = std::make_shared<StringWriter>();
  MultiWriter fan({terminal, copy});
  EXPECT_EQ(TerminalColumns(fan), 50);
  MultiWriter nested({std::make_shared<MultiWriter>(std::vector<WriterPtr>{terminal}), copy});
  EXPECT_EQ(TerminalColumns(nested), 50);
  EXPECT_FALSE(IsTerminal(MultiWriter({copy, terminal})));
  EXPECT_FALSE(IsTerminal(MultiWriter({})));
}

}  // namespace
}  // namespace valquin::table
