#include "app/registry.h"

#include <exception>
#include <future>

#include "engine/heap.h"

namespace tarvo {
namespace {

// Runs a call; an exception that escapes a handler (out of memory, a
// library's own error) becomes the call's error instead of ending the process.
Answer run_guarded(const Call& run, Context& ctx) {
  try {
    return run(ctx);
  } catch (const std::exception& e) {
    return fail(std::string("internal error: ") + e.what());
  } catch (...) {
    return fail("internal error: unknown exception");
  }
}

Response to_response(Answer answer) {
  Response r;
  if (answer.ok()) {
    r.reply = std::move(answer).value();
  } else {
    r.status = CallStatus::Failed;
    r.error = answer.error();
  }
  return r;
}

}  // namespace

Response rejected(CallStatus status, std::string error) {
  Response r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

Response not_found(std::string_view name) {
  return rejected(CallStatus::NotFound, "command " + std::string(name) + " not found");
}

Response bad_args(std::string_view name, std::string_view why) {
  return rejected(CallStatus::BadArguments,
                  "invalid args for command " + std::string(name) + ": " + std::string(why));
}

Result<Json> parse_arguments(std::string_view text) {
  if (text.empty()) return Json::object();
  return parse_json(text, kArgumentsJsonDepth);
}

Registry::Registry(Context& ctx, const std::vector<Command>& table)
    : ctx_(ctx), table_(table) {}

const Command* Registry::find(std::string_view name) const {
  for (const Command& c : table_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void Registry::dispatch(std::string_view name, const Json& args,
                        std::function<void(Response)> done) const {
  const Command* command = find(name);
  if (!command) {
    done(not_found(name));
    return;
  }
  Result<Call> call = command->read(args);
  if (!call.ok()) {
    done(bad_args(name, call.error()));
    return;
  }
  if (command->runs == Runs::Inline) {
    done(to_response(run_guarded(call.value(), ctx_)));
    return;
  }
  Context* ctx = &ctx_;
  ctx_.pool.post([ctx, run = std::move(call).value(), done = std::move(done)] {
    done(to_response(run_guarded(run, *ctx)));
    // The engine keeps freed pictures in the heap while it works; once a
    // command is done they go back, so an idle window stays small.
    release_free_memory();
  });
}

Response Registry::call(std::string_view name, const Json& args) const {
  auto promise = std::make_shared<std::promise<Response>>();
  std::future<Response> answer = promise->get_future();
  dispatch(name, args, [promise](Response r) { promise->set_value(std::move(r)); });
  return answer.get();
}

}  // namespace tarvo
