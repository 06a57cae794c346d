/*
 * Tests the writers through firstFailure, which writes, then flushes, and returns the first error
 * text. The std::ofstream, FILE* and descriptor writers over /dev/full must report the system's
 * no-space text for both short and huge text. Flush must get the bytes onto the file. A stream set
 * to throw must still fail as a value. MultiWriter must flush every member and return the first
 * failure.
 */
#include "table/types/writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace valquin::table {
namespace {

// Every write to this Linux device fails with ENOSPC, whatever its size.
constexpr const char* kFull = "/dev/full";
const std::string kNoSpace = "write failed: No space left on device";

// The first failure of writing text and then flushing, as a user of the
// writer meets it; "" when both succeed.
std::string firstFailure(Writer& w, const std::string& text) {
  // Write is checked before Flush, so the test does not pin down where a writer loses the bytes: a
  // small buffered write may fail only at Flush, and a large one may fail in Write.
  if (auto wrote = w.Write(text); !wrote) return wrote.error().What();
  if (auto flushed = w.Flush(); !flushed) return flushed.error().What();
  return "";
}

// Every writer that buffers reports a lost write where it is lost, small or
// large, with the system's reason, as the unbuffered one does.
TEST(Writer, AFullDeviceFailsWithTheSystemsText) {
  std::ofstream stream(kFull);
  ASSERT_TRUE(stream.is_open());
  std::FILE* file = std::fopen(kFull, "w");
  ASSERT_NE(file, nullptr);
  const int fd = ::open(kFull, O_WRONLY);
  ASSERT_GE(fd, 0);
  const struct {
    const char* name;
    std::function<WriterPtr()> make;
  } writers[] = {
      {"std::ofstream", [&] { return std::make_shared<OstreamWriter>(stream); }},
      {"FILE*", [&] { return std::make_shared<FileWriter>(file); }},
      {"descriptor", [&] { return std::make_shared<DescriptorWriter>(fd); }},
  };
  for (const auto& w : writers) {
    // The two texts are a short line and 1 << 20 = 1,048,576 bytes. The large one is more than a
    // stream buffer usually holds, so both the write path and the flush path meet the full device.
    for (const std::string& text : {std::string("one line\n"), std::string(1 << 20, 'x')}) {
      SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(text.size()) + " bytes");
      // Every case shares the stream and the FILE*, and a failed case leaves their error flags
      // set. Clearing them lets each case meet the device's own failure.
      stream.clear();
      std::clearerr(file);
      const WriterPtr writer = w.make();
      EXPECT_EQ(firstFailure(*writer, text), kNoSpace);
    }
  }
  std::fclose(file);
  ::close(fd);
}

TEST(Writer, FlushPassesTheBytesOn) {
  char path[] = "/tmp/valquin_writer_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    std::ofstream stream(path);
    std::FILE* file = std::fopen(path, "a");
    OstreamWriter viaStream(stream);
    FileWriter viaFile(file);
    EXPECT_EQ(firstFailure(viaStream, "a\n"), "");
    EXPECT_EQ(firstFailure(viaFile, "b\n"), "");
    std::ifstream back(path);
    std::stringstream got;
    got << back.rdbuf();
    EXPECT_EQ(got.str(), "a\nb\n") << "both were on the file before either closed";
    std::fclose(file);
  }
  ::unlink(path);
}

// A stream set to throw fails as a value, like any other.
TEST(OstreamWriter, AThrowingStreamFailsAsAValue) {
  std::ofstream stream(kFull);
  stream.exceptions(std::ios_base::badbit);
  OstreamWriter writer(stream);
  // A short write stays in the stream's buffer, so Write succeeds and the device refuses only at
  // Flush, where the exception must come back as a Status.
  ASSERT_TRUE(writer.Write("x\n"));
  const Status flushed = writer.Flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().What(), kNoSpace);
  EXPECT_FALSE(writer.Write("y\n")) << "a failed stream stays failed";
}

// A writer counting its flushes, failing them when told to.
class FlushCounter final : public Writer {
 public:
  explicit FlushCounter(bool fails) : fails_(fails) {}
  std::expected<std::size_t, Error> Write(std::string_view bytes) override { return bytes.size(); }
  Status Flush() override {
    ++flushes;
    if (fails_) return Fail("flush " + std::to_string(flushes));
    return {};
  }
  int flushes = 0;

 private:
  bool fails_;
};

TEST(MultiWriter, FlushesEveryMemberAndReportsTheFirstFailure) {
  auto ok = std::make_shared<FlushCounter>(false);
  auto bad = std::make_shared<FlushCounter>(true);
  auto worse = std::make_shared<FlushCounter>(true);
  // Starting at 10, this member would fail with "flush 11". Getting "flush 1" shows that the
  // earlier member's failure is the one reported, and a count of 11 afterwards shows this member
  // was still flushed.
  worse->flushes = 10;
  MultiWriter fan({ok, bad, std::make_shared<StringWriter>(), worse});
  const Status flushed = fan.Flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().What(), "flush 1");
  EXPECT_EQ(ok->flushes, 1);
  EXPECT_EQ(worse->flushes, 11);
  StringWriter memory;
  EXPECT_TRUE(memory.Flush()) << "nothing to pass on";
}

}  // namespace
}  // namespace valquin::table
