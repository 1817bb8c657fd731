// The subcommands of tarvo-cli. Each takes the words after its name and
// returns the process exit status: 0 done, 1 the work failed, 2 misuse.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/registry.h"

namespace tarvo::cli {

using Words = std::vector<std::string>;

struct Subcommand {
  std::string_view name;
  std::string_view usage;    // one line: "call COMMAND [JSON | -] [--out FILE]"
  std::string_view summary;  // one sentence for --help
  int (*run)(const Words& words, const Registry& registry);
};

// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& subcommands();

int call_main(const Words& words, const Registry& registry);
int rule_main(const Words& words, const Registry& registry);
int notice_main(const Words& words, const Registry& registry);
int fit_main(const Words& words, const Registry& registry);
int check_main(const Words& words, const Registry& registry);

// Writes a JSON value as one compact line on standard output.
void print_json(const Json& value);
// Reads all of standard input.
std::string read_stdin();
// Prints "tarvo-cli: <text>" on standard error and returns 2.
int misuse(std::string_view text);

}  // namespace tarvo::cli
