// The commands of the application itself: settings and saved sets, the
// output folder, compression, the review prompt, the sample image and the
// files handed over by "Open With". Each reads its named arguments (an error
// rejects the call before anything runs) and answers the call; commands.cc
// names them in the one table.
#pragma once

#include "app/registry.h"

namespace tarvo {

// load_settings {} -> Settings; the defaults when there is no config folder.
Result<Call> load_settings_command(const Json& args);

// save_settings {value: Settings} -> null. Keeps the stored sets and, for an
// unchanged folder, the stored bookmark; re-resolves the output folder grant
// when its folder or bookmark changed, and applies a changed language.
Result<Call> save_settings_command(const Json& args);

// save_upload_set {set: UploadSet} -> the saved list of UploadSet, sorted.
Result<Call> save_upload_set_command(const Json& args);

// delete_upload_set {name: text} -> the saved list of UploadSet; the file is
// rewritten even when nothing matched.
Result<Call> delete_upload_set_command(const Json& args);

// destination_state {} -> {besideAllowed: true, folder, note}; note is ""
// when results may go into the folder, else why not (a descriptor).
Result<Call> destination_state_command(const Json& args);

// choose_output_folder {} -> the chosen folder, or null when the user
// cancelled. Shows the folder panel on the main thread and waits for it.
Result<Call> choose_output_folder_command(const Json& args);

// compress_batch {args: {files, outDir, options, focus}} -> one Progress per
// file, each also sent as "tarvo://progress" as it finishes. outDir null
// writes beside each image; otherwise into the chosen folder.
Result<Call> compress_batch_command(const Json& args);

// combine_files {args: {files, outDir, options, a4, sideBySide}} -> one
// Progress (index 0, total 1, file: the first file) whose result also holds
// "pages": the files combined in order into one PDF (options.format "pdf")
// or stacked into one image. Each page made sends "tarvo://pages"
// {page, pages} (page from 1).
Result<Call> combine_files_command(const Json& args);

// compress_slot {args: {file, outDir, options}} -> one Progress; no event.
Result<Call> compress_slot_command(const Json& args);

// rating_moment {} -> false, consuming the pending flag.
Result<Call> rating_moment_command(const Json& args);

// review_page {} -> null: this copy names no store page.
Result<Call> review_page_command(const Json& args);

// open_review_page {} -> always fails: "this copy has no store page to rate it on".
Result<Call> open_review_page_command(const Json& args);

// stage_sample {} -> the path of the sample image, written anew into the
// cache folder.
Result<Call> stage_sample_command(const Json& args);

// quick_action_take {} -> the paths handed over by "Open With" since the
// last call, in arrival order; the list is empty afterwards.
Result<Call> quick_action_take_command(const Json& args);

}  // namespace tarvo
