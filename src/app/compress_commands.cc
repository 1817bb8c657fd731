// compress_batch and compress_slot: how the page drives the sizing engine.
// A call runs on one pool thread and sizes its files one after another.
// Results go beside their images when the page sends no folder (no grant is
// needed for that), else into the chosen folder, holding the grant's lock
// for the whole of each file so the folder cannot change under a write.
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/destination.h"
#include "app/rating.h"
#include "engine/process.h"
#include "engine/records.h"

namespace tarvo {
namespace {

struct BatchArgs {
  std::vector<std::string> files;
  bool beside = true;  // outDir was null
  Options options;
  std::map<std::string, Focus> focus;  // by the exact path text
};

struct SlotArgs {
  std::string file;
  bool beside = true;
  Options options;
};

// Reads `args` and the members both records share; the error rejects the call.
bool read_common(JsonReader& outer, JsonReader& r, Options* options, bool* beside) {
  // The folder's text is not used: results go to the granted folder.
  *beside = !r.opt_text("outDir").has_value();
  if (r.ok()) {
    Result<Options> o = read_options(r.value("options"));
    if (o) *options = std::move(o).value();
    else r.fail("options", o.error());
  }
  if (!r.ok()) outer.fail("args", r.error());
  return outer.ok();
}

BatchArgs read_batch_args(JsonReader& outer) {
  BatchArgs a;
  const Json& v = outer.value("args");
  if (!outer.ok()) return a;
  JsonReader r(v, "BatchArgs");
  const Json& files = r.value("files");
  if (r.ok() && !files.is_array()) r.fail("files", "expected a list of paths, got " + json_describe(files));
  if (r.ok()) {
    for (const Json& f : files) {
      if (!f.is_string()) {
        r.fail("files", "expected paths as texts, got " + json_describe(f));
        break;
      }
      a.files.push_back(f.get<std::string>());
    }
  }
  const Json* focus = r.opt_value("focus");
  if (focus && !focus->is_object()) {
    r.fail("focus", "expected an object of path: focus, got " + json_describe(*focus));
  } else if (focus) {
    for (const auto& [path, placement] : focus->items()) {
      Result<Focus> f = read_focus(placement);
      if (!f) {
        r.fail("focus", path + ": " + f.error());
        break;
      }
      a.focus[path] = *f;
    }
  }
  read_common(outer, r, &a.options, &a.beside);
  return a;
}

SlotArgs read_slot_args(JsonReader& outer) {
  SlotArgs a;
  const Json& v = outer.value("args");
  if (!outer.ok()) return a;
  JsonReader r(v, "SlotArgs");
  a.file = r.text("file");
  read_common(outer, r, &a.options, &a.beside);
  return a;
}

// Sizes one file; any failure becomes the Progress's error, never the call's.
Progress run_one(Context& ctx, uint64_t index, uint64_t total, const std::string& file,
                 const Options& options, bool beside) {
  auto process = [&](const std::optional<std::string>& folder) -> Result<Outcome> {
    try {
      return process_file(file, folder, options);
    } catch (const std::exception& e) {
      return fail(std::string("internal error: ") + e.what());
    }
  };
  Result<Outcome> outcome = fail(std::string());
  if (beside) {
    outcome = process(std::nullopt);
  } else if (Status writable = may_write(ctx.grant.state()); !writable) {
    outcome = writable.take_error();
  } else {
    outcome = ctx.grant.write_into([&](const std::string& folder) { return process(folder); });
  }
  Progress p;
  p.index = index;
  p.total = total;
  p.file = file;
  if (outcome) p.result = std::move(outcome).value();
  else p.error = outcome.error();
  return p;
}

// Before any file is read: a batch into the chosen folder needs one that
// may be written now.
Status check_destination(Context& ctx, bool beside) {
  return beside ? ok_status() : may_write(ctx.grant.state());
}

}  // namespace

Result<Call> compress_batch_command(const Json& args) {
  return with_args([](JsonReader& r) {
    BatchArgs a = read_batch_args(r);
    return Call([a](Context& ctx) -> Answer {
      Status destination = check_destination(ctx, a.beside);
      if (!destination) return destination.take_error();
      std::vector<Progress> run;
      Json answer = Json::array();
      for (size_t i = 0; i < a.files.size(); ++i) {
        // Quitting ends the batch between files: the file in hand is
        // finished whole, and no answer is awaited any more.
        if (ctx.pool.stopping()) break;
        const std::string& file = a.files[i];
        Options options = a.options;
        if (auto it = a.focus.find(file); it != a.focus.end()) options.focus = it->second;
        run.push_back(run_one(ctx, i, a.files.size(), file, options, a.beside));
        Json progress = to_json(run.back());
        ctx.shell.emit("tarvo://progress", progress);
        answer.push_back(std::move(progress));
      }
      note_run(ctx, run);
      return Reply{std::move(answer)};
    });
  })(args);
}

Result<Call> compress_slot_command(const Json& args) {
  return with_args([](JsonReader& r) {
    SlotArgs a = read_slot_args(r);
    return Call([a](Context& ctx) -> Answer {
      Status destination = check_destination(ctx, a.beside);
      if (!destination) return destination.take_error();
      Progress p = run_one(ctx, 0, 1, a.file, a.options, a.beside);
      note_run(ctx, {p});
      return Reply{to_json(p)};
    });
  })(args);
}

}  // namespace tarvo
