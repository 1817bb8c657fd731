#include "app/worker_pool.h"

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include "app/app_fixture.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;

// The process's virtual size in KiB.
long vm_size_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  }
  return -1;
}

// Makes the pool grow to `n` threads at once, then lets them all go idle
// long enough for the extra ones to retire.
void burst(WorkerPool& pool, int n) {
  // Shared, so a task still leaving count_down never touches a dead latch.
  auto all_running = std::make_shared<std::latch>(n);
  auto finished = std::make_shared<std::latch>(n);
  for (int i = 0; i < n; ++i) {
    pool.post([all_running, finished] {
      all_running->arrive_and_wait();
      finished->count_down();
    });
  }
  finished->wait();
  std::this_thread::sleep_for(300ms);  // many times the idle end below
}

// Retired threads were never joined: each burst of busy threads left its
// stacks mapped (about 8 MiB a thread), so the process grew without end.
TEST(WorkerPool, RetiredThreadsAreJoinedSoBurstsDoNotGrowTheProcess) {
  WorkerPool pool(1, 16, 20ms);
  burst(pool, 8);
  long after_first = vm_size_kib();
  for (int i = 0; i < 6; ++i) burst(pool, 8);
  long after_more = vm_size_kib();
  ASSERT_GT(after_first, 0);
  // Six more bursts of seven extra threads would leave over 300 MiB.
  EXPECT_LT(after_more - after_first, 48 * 1024) << "KiB grown over six bursts";
}

// Every posted task still runs when the pool ends with threads retiring
// and busy at once.
TEST(WorkerPool, EndingRunsEveryQueuedTaskAndJoinsAll) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(1, 4, 1ms);
    for (int i = 0; i < 200; ++i) {
      pool.post([&] { ++ran; });
      if (i % 50 == 0) std::this_thread::sleep_for(10ms);
    }
  }
  EXPECT_EQ(ran.load(), 200);
}

class QuitTest : public AppTest {};

// Quitting during a batch kept the process alive without a window until
// every file was done. Now the batch ends after the file in hand, which is
// written whole, and leaves no temporary file.
TEST_F(QuitTest, QuittingDuringABatchStopsAfterTheCurrentFile) {
  constexpr int kFiles = 24;
  Json files = Json::array();
  for (int i = 0; i < kFiles; ++i) {
    fs::path f = temp("in/p" + std::to_string(i) + ".jpg");
    write_jpeg(f, 640, 480);
    files.push_back(f.string());
  }
  Json args = {{"args",
                {{"files", files},
                 {"outDir", nullptr},
                 {"options", Json::parse(R"({"fit":"within","format":"png","maxKb":40})")}}}};
  auto app = std::make_unique<App>(shell);
  app->registry().dispatch("compress_batch", args, [](Response) {});
  for (int i = 0; i < 2000 && shell.events().empty(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_FALSE(shell.events().empty()) << "the batch never reported a file";
  app.reset();  // what run() does once the window is gone
  int outputs = 0;
  for (const auto& e : fs::directory_iterator(temp("in"))) {
    std::string name = e.path().filename().string();
    EXPECT_NE(name[0], '.') << "a temporary file was left: " << name;
    if (name.find("-tarvo") != std::string::npos) {
      ++outputs;
      EXPECT_GT(fs::file_size(e.path()), 0u) << name;
    }
  }
  EXPECT_GE(outputs, 1);
  EXPECT_LT(outputs, kFiles) << "the batch ran on after quitting";
}

}  // namespace
}  // namespace tarvo
