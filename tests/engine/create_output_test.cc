#include "engine/create_output.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fixtures.h"

namespace tarvo {
namespace {

using testing::entries;

// A batch killed while an output is being written once left hidden
// ".tarvo-*.part" files of many megabytes that nothing removed. The child
// here is stopped by the file-size limit in the middle of writing (SIGXFSZ
// kills it as abruptly as SIGKILL): the folder must stay empty.
TEST(CreateOutput, AProcessKilledMidWriteLeavesNothing) {
  TempDir dir;
  NameSeries names = default_names("/a/photo.png", dir.path(), OutFormat::Jpeg);
  const std::vector<uint8_t> bytes(4 << 20, 0xab);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)create_output(names, 1, bytes);
    ::_exit(0);  // reached only if the limit did not stop the write
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not interrupted";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

// The output appears whole under its name and the folder holds nothing else.
TEST(CreateOutput, WritesTheWholeFileAndNothingElse) {
  TempDir dir;
  NameSeries names = default_names("/a/photo.png", dir.path(), OutFormat::Jpeg);
  const std::vector<uint8_t> bytes(300000, 0x5c);
  Result<std::filesystem::path> first = create_output(names, 1, bytes);
  ASSERT_TRUE(first.ok()) << first.error();
  Result<std::filesystem::path> second = create_output(names, 1, bytes);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"photo-tarvo-2.jpg", "photo-tarvo.jpg"}));
  EXPECT_EQ(testing::read_bytes(*first), bytes);
  EXPECT_EQ(testing::read_bytes(*second), bytes);
}

}  // namespace
}  // namespace tarvo
