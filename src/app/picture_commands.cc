#include "app/picture_commands.h"

#include <optional>
#include <string>

#include "engine/pictures.h"
#include "records/records.h"

namespace tarvo {

namespace {

Answer to_answer(Result<PictureBytes> picture) {
  if (!picture) return picture.take_error();
  return Reply{std::move(*picture)};
}

}  // namespace

Result<Call> preview_image_command(const Json& args) {
  return with_args([](JsonReader& r) {
    std::string path = r.path("path");
    return Call([path](Context&) { return to_answer(preview_jpeg(path, kPreviewLimit)); });
  })(args);
}

Result<Call> compare_image_command(const Json& args) {
  return with_args([](JsonReader& r) {
    std::string input = r.path("input");
    std::string output = r.path("output");
    std::optional<Focus> focus;
    if (const Json* f = r.opt_value("focus")) {
      if (Result<Focus> read = read_focus(*f)) focus = *read;
      else r.fail("focus", read.error());
    }
    return Call([input, output, focus](Context&) {
      return to_answer(compare_png(input, output, focus, kComposedLimit));
    });
  })(args);
}

Result<Call> signature_preview_command(const Json& args) {
  return with_args([](JsonReader& r) {
    std::string path = r.path("path");
    return Call([path](Context&) { return to_answer(signature_preview_png(path, kComposedLimit)); });
  })(args);
}

}  // namespace tarvo
