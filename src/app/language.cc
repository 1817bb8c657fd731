#include "app/language.h"

#include <cstdlib>

#include "app/text_fold.h"

namespace tarvo {

void apply_language(const std::optional<std::string>& choice) {
  std::string code = choice ? trim_white(*choice) : std::string();
  if (code.empty() || code == "system") {
    ::unsetenv("LANGUAGE");
  } else {
    ::setenv("LANGUAGE", code.c_str(), 1);
  }
}

}  // namespace tarvo
