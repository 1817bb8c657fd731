#include "app/registry.h"

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/test_shell.h"

namespace tarvo {
namespace {

struct Fixture : ::testing::Test {
  TestShell shell;
  WorkerPool pool;
  Context ctx{shell, pool};
  std::atomic<int> ran{0};
  std::vector<Command> table{
      {"echo", Runs::Inline, with_args([this](JsonReader& r) {
         std::string text = r.text("text");
         return Call([this, text](Context&) -> Answer {
           ++ran;
           return Reply{Json(text)};
         });
       })},
      {"where", Runs::Worker, with_args([](JsonReader&) {
         return Call([](Context&) -> Answer {
           std::ostringstream id;
           id << std::this_thread::get_id();
           return Reply{Json(id.str())};
         });
       })},
      {"bytes", Runs::Worker, with_args([](JsonReader&) {
         return Call([](Context&) -> Answer { return Reply{Bytes{1, 2, 3}}; });
       })},
      {"refuse", Runs::Inline, with_args([](JsonReader&) {
         return Call([](Context&) -> Answer { return fail("\x01rule.nothing\x01{}"); });
       })},
      {"throws", Runs::Worker, with_args([](JsonReader&) {
         return Call([](Context&) -> Answer { throw std::runtime_error("boom"); });
       })},
  };
  Registry registry{ctx, table};
};

TEST_F(Fixture, InlineAnswersBeforeDispatchReturns) {
  bool answered = false;
  registry.dispatch("echo", Json::parse(R"({"text":"hi"})"), [&](Response r) {
    answered = true;
    EXPECT_EQ(r.status, CallStatus::Answered);
    EXPECT_EQ(std::get<Json>(r.reply), "hi");
  });
  EXPECT_TRUE(answered);
}

TEST_F(Fixture, WorkerRunsOffTheCallingThread) {
  Response r = registry.call("where", Json::object());
  ASSERT_EQ(r.status, CallStatus::Answered);
  std::ostringstream me;
  me << std::this_thread::get_id();
  EXPECT_NE(std::get<Json>(r.reply).get<std::string>(), me.str());
}

TEST_F(Fixture, RawBytesPassThrough) {
  Response r = registry.call("bytes", Json::object());
  EXPECT_EQ(std::get<Bytes>(r.reply), (Bytes{1, 2, 3}));
}

TEST_F(Fixture, HandlerErrorArrivesAsTheSameText) {
  Response r = registry.call("refuse", Json::object());
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_EQ(r.error, "\x01rule.nothing\x01{}");
}

TEST_F(Fixture, UnknownNameIsRejectedWithoutRunningAnything) {
  Response r = registry.call("stage_picked", Json::object());
  EXPECT_EQ(r.status, CallStatus::NotFound);
  EXPECT_NE(r.error.find("stage_picked"), std::string::npos);
  EXPECT_EQ(registry.call("Echo", Json::parse(R"({"text":"x"})")).status, CallStatus::NotFound);
  EXPECT_EQ(ran, 0);
}

TEST_F(Fixture, UnreadableArgumentsAreRejectedBeforeTheHandler) {
  for (const char* args : {R"({})", R"({"text":5})", R"({"text":null})", R"([])"}) {
    Response r = registry.call("echo", Json::parse(args));
    EXPECT_EQ(r.status, CallStatus::BadArguments) << args;
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_EQ(ran, 0);
}

TEST_F(Fixture, ThrowingHandlerBecomesAnError) {
  Response r = registry.call("throws", Json::object());
  EXPECT_EQ(r.status, CallStatus::Failed);
  EXPECT_NE(r.error.find("boom"), std::string::npos);
}

// A worker command that waits (a batch, the folder panel) must not hold up
// another one: the pool grows instead.
TEST(WorkerPool, BlockedTasksDoNotStarveLaterOnes) {
  WorkerPool pool(1, 8);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> second_ran;
  pool.post([gate] { gate.wait(); });
  pool.post([&] { second_ran.set_value(); });
  EXPECT_EQ(second_ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  release.set_value();
}

}  // namespace
}  // namespace tarvo
