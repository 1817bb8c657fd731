#include "app/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tarvo {
namespace {

// A name no other writer in this process or another one uses at once.
std::filesystem::path temp_name(const std::filesystem::path& file) {
  static std::atomic<unsigned> counter{0};
  std::string name = "." + file.filename().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                     std::to_string(counter.fetch_add(1));
  return file.parent_path() / name;
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ok_status();
}

}  // namespace

std::string errno_text(int err) {
  char buf[256];
  // The GNU strerror_r returns the text, which may or may not be `buf`.
  return strerror_r(err, buf, sizeof buf);
}

Status replace_file(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = temp_name(file);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return fail(errno_text(errno));
  }
  Status written = write_all(fd, bytes);
  // The data must be on disk before the rename makes it the file.
  if (written && ::fsync(fd) != 0) written = fail(errno_text(errno));
  if (::close(fd) != 0 && written) written = fail(errno_text(errno));
  if (written && ::rename(temp.c_str(), file.c_str()) != 0) written = fail(errno_text(errno));
  if (!written) ::unlink(temp.c_str());
  return written;
}

}  // namespace tarvo
