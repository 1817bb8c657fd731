#include "engine/sniff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "engine/image_format.h"
#include "records/msg.h"

namespace tarvo {

Status sniff_image(const std::string& path) {
  auto open_failed = [](const char* why) { return fail(msg("engine.openFailed", {{"error", why}})); };
  auto unreadable = [](const char* why) { return fail(msg("engine.decodeFailed", {{"error", why}})); };
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return open_failed(std::strerror(errno));
  struct stat st {};
  std::array<uint8_t, kSignatureBytes> head{};
  ssize_t got = -1;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISREG(st.st_mode)) {
    do got = ::pread(fd, head.data(), head.size(), 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) error = errno;
  }
  ::close(fd);
  if (S_ISDIR(st.st_mode)) return open_failed(std::strerror(EISDIR));
  if (error != 0) return open_failed(std::strerror(error));
  if (!S_ISREG(st.st_mode)) return open_failed("not a regular file");
  if (got == 0) return unreadable("the file is empty");
  std::span<const uint8_t> bytes(head.data(), static_cast<size_t>(got));
  if (format_from_signature(bytes)) return ok_status();
  std::optional<ImageFormat> named = format_from_extension(path);
  if (named == ImageFormat::Tga || named == ImageFormat::Heif) return ok_status();
  return unreadable("the image format could not be determined");
}

}  // namespace tarvo
