// The command registry: one table from a command's name to its handler.
// The page (and tarvo-cli) call a command by name with one JSON object of
// named arguments; the answer is one JSON value, raw bytes, or an error text.
// The registry knows nothing of the window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/context.h"
#include "records/json_read.h"
#include "records/result.h"

namespace tarvo {

using Bytes = std::vector<uint8_t>;

// A handler's successful answer: JSON, or raw bytes for pictures.
using Reply = std::variant<Json, Bytes>;
using Answer = Result<Reply>;

// A call whose arguments have been read; running it answers.
using Call = std::function<Answer(Context&)>;

// Reads a command's named arguments. An error rejects the call before any
// handler runs.
using ArgReader = std::function<Result<Call>(const Json& args)>;

// Inline commands answer on the caller's thread; worker commands run on the
// worker pool and answer from there.
enum class Runs { Inline, Worker };

struct Command {
  std::string_view name;
  Runs runs;
  ArgReader read;
};

// Every command of the application, in one table (commands.cc).
const std::vector<Command>& command_table();

// How a dispatched call ended.
enum class CallStatus {
  Answered,      // reply holds the answer
  Failed,        // the handler failed; error holds its text
  NotFound,      // no command has that name; error says so
  BadArguments,  // the arguments could not be read; error says why
};

struct Response {
  CallStatus status = CallStatus::Answered;
  Reply reply;
  std::string error;
};

// A call refused with `status` and `error` as its text; for callers that
// answer calls themselves (the window's own commands) as the registry does.
Response rejected(CallStatus status, std::string error);
// NotFound: "command {name} not found".
Response not_found(std::string_view name);
// BadArguments: "invalid args for command {name}: {why}".
Response bad_args(std::string_view name, std::string_view why);

// A call's arguments from the text the page or tarvo-cli sent; an empty
// text is no arguments ({}). Errors: "not valid JSON", "nested deeper than
// 32 levels" (see kArgumentsJsonDepth).
Result<Json> parse_arguments(std::string_view text);

class Registry {
 public:
  Registry(Context& ctx, const std::vector<Command>& table = command_table());

  // Dispatches one call. `done` runs exactly once: before dispatch returns
  // for inline commands and rejected calls, later on a worker thread for
  // worker commands.
  void dispatch(std::string_view name, const Json& args,
                std::function<void(Response)> done) const;

  // Runs a call to the end and answers, waiting for worker commands.
  Response call(std::string_view name, const Json& args) const;

  // The command named `name`, or nullptr.
  const Command* find(std::string_view name) const;

 private:
  Context& ctx_;
  const std::vector<Command>& table_;
};

// Builds an ArgReader that reads named members with a JsonReader and binds
// them into a Call. `bind` returns the Call; errors recorded on the reader
// reject the call.
template <class Bind>
ArgReader with_args(Bind bind) {
  return [bind](const Json& args) -> Result<Call> {
    JsonReader r(args, "arguments");
    Call call = bind(r);
    if (!r.ok()) return fail(r.error());
    return call;
  };
}

}  // namespace tarvo
