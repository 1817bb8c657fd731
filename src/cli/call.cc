// tarvo-cli call: one registry call, answered the way the page would see it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/cli.h"

namespace tarvo::cli {

void print_json(const Json& value) {
  std::cout << value.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}

std::string read_stdin() {
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

int misuse(std::string_view text) {
  std::cerr << "tarvo-cli: " << text << "\n";
  return 2;
}

int call_main(const Words& words, const Registry& registry) {
  std::string command;
  std::string args_text = "{}";
  std::string out_file;
  bool have_args = false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--out") {
      if (++i == words.size()) return misuse("--out needs a file name");
      out_file = words[i];
    } else if (command.empty()) {
      command = words[i];
    } else if (!have_args) {
      args_text = words[i] == "-" ? read_stdin() : words[i];
      have_args = true;
    } else {
      return misuse("call takes one JSON argument; got another: " + words[i]);
    }
  }
  if (command.empty()) return misuse("call needs a command name; see tarvo-cli call --help");
  Result<Json> args = parse_arguments(args_text);
  if (!args) return misuse("the arguments are " + args.error());
  Response r = registry.call(command, *args);
  switch (r.status) {
    case CallStatus::NotFound:
    case CallStatus::BadArguments:
      return misuse(r.error);
    case CallStatus::Failed:
      print_json(r.error);
      return 1;
    case CallStatus::Answered:
      break;
  }
  if (const Json* json = std::get_if<Json>(&r.reply)) {
    print_json(*json);
    return 0;
  }
  const Bytes& bytes = std::get<Bytes>(r.reply);
  if (out_file.empty()) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::ofstream out(out_file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "tarvo-cli: could not write " << out_file << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tarvo::cli
