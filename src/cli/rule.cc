// tarvo-cli rule / notice: the rule and notice parsers for people, with
// errors as English sentences.
#include <iostream>

#include "cli/cli.h"
#include "cli/render.h"
#include "records/records.h"

namespace tarvo::cli {
namespace {

int parse_main(std::string_view command, const std::string& text, const Registry& registry) {
  Json args = Json::object();
  // Command-line words may hold any bytes; JSON text must be UTF-8.
  args["text"] = lossy_utf8(text);
  Response r = registry.call(command, args);
  if (r.status == CallStatus::Answered) {
    print_json(std::get<Json>(r.reply));
    return 0;
  }
  if (r.status == CallStatus::Failed) {
    std::string sentence = render_english(r.error);
    std::cerr << (sentence.empty() ? std::string("Nothing to read in that text.") : sentence) << "\n";
    return 1;
  }
  return misuse(r.error);
}

}  // namespace

int rule_main(const Words& words, const Registry& registry) {
  if (words.empty()) return misuse("rule needs the form's wording, e.g. tarvo-cli rule \"JPG, 20 to 50 KB\"");
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) text += ' ';
    text += words[i];
  }
  return parse_main("parse_rule", text, registry);
}

int notice_main(const Words& words, const Registry& registry) {
  if (!words.empty()) return misuse("notice reads the notice from standard input and takes no words");
  return parse_main("parse_notice", read_stdin(), registry);
}

}  // namespace tarvo::cli
