// Runs the built tarvo-cli as a child process and collects what it printed.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarvo::cli_test {

struct CliRun {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out;
  std::string err;
};

namespace detail {

inline std::string temp_file(const std::string& content) {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/tarvo-cli-test-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return {};
  if (!content.empty() && write(fd, content.data(), content.size()) < 0) path.clear();
  close(fd);
  return path;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path.c_str());
  return s;
}

}  // namespace detail

// Runs TARVO_CLI with `args` (any bytes) and `input` on standard input.
inline CliRun run_cli(const std::vector<std::string>& args, const std::string& input = "") {
  std::string in_path = detail::temp_file(input), out_path = detail::temp_file(""),
              err_path = detail::temp_file("");
  CliRun run;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    std::string program = TARVO_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = detail::slurp(out_path);
  run.err = detail::slurp(err_path);
  unlink(in_path.c_str());
  return run;
}

}  // namespace tarvo::cli_test
