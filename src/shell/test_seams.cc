#include "shell/test_seams.h"

#ifdef TARVO_TEST_BUILD

#include <deque>
#include <mutex>

namespace tarvo::test_seams {
namespace {

struct State {
  std::mutex mu;
  std::deque<Json> answers;
  Json shown = Json::array();
  std::optional<std::string> print_target;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::optional<Json> answer_dialog(Json description) {
  State& s = state();
  std::lock_guard lock(s.mu);
  s.shown.push_back(std::move(description));
  if (s.answers.empty()) return std::nullopt;
  Json answer = std::move(s.answers.front());
  s.answers.pop_front();
  return answer;
}

void prepare_dialog_answers(const Json& answers) {
  State& s = state();
  std::lock_guard lock(s.mu);
  for (const Json& a : answers) s.answers.push_back(a);
}

Json dialogs_shown() {
  State& s = state();
  std::lock_guard lock(s.mu);
  return s.shown;
}

void print_next_to(std::string path) {
  State& s = state();
  std::lock_guard lock(s.mu);
  s.print_target = std::move(path);
}

std::optional<std::string> take_print_target() {
  State& s = state();
  std::lock_guard lock(s.mu);
  return std::exchange(s.print_target, std::nullopt);
}

}  // namespace tarvo::test_seams

#endif
