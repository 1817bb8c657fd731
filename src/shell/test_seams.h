// What test builds (TARVO_TEST_BUILD) put in place of a person: prepared
// answers for the dialogs, and a print that goes to a PDF file instead of
// the print dialog. In a release build every seam is empty and inline, so
// the real dialogs always show.
#pragma once

#include <optional>
#include <string>

#include "records/json_read.h"

namespace tarvo::test_seams {

#ifdef TARVO_TEST_BUILD

// Records `description` of a dialog about to show and answers the next
// prepared answer (a path, a list of paths, or null for a cancel) in its
// place; nullopt when none is prepared, and the real dialog shows.
std::optional<Json> answer_dialog(Json description);

// Queues answers for the next dialogs, in order.
void prepare_dialog_answers(const Json& answers);

// The descriptions of every dialog recorded so far, oldest first.
Json dialogs_shown();

// A PDF path the next print goes to without its dialog, once.
void print_next_to(std::string path);
std::optional<std::string> take_print_target();

#else

inline std::optional<Json> answer_dialog(const Json&) { return std::nullopt; }
inline std::optional<std::string> take_print_target() { return std::nullopt; }

#endif

}  // namespace tarvo::test_seams
