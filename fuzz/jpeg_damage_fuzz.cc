// Mutants of whole JPEGs go through the loader, full size and reduced as a
// check reads them, and each verdict is held against libjpeg's own account
// of the file: a mutant is either refused, or libjpeg decodes it without a
// warning of damage ("Corrupt JPEG data: ...", "Premature end of JPEG
// file"). Only padding between segments ("... extraneous bytes before
// marker ...") may pass with a warning. libjpeg paints what it cannot decode
// grey, so a damaged file that loads would be sized and passed as good.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>  // jpeglib.h uses FILE without including it

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/image_format.h"
#include "engine/load.h"

namespace {

void require(bool ok, const char* what, const std::string& detail) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s (%s)\n", what, detail.c_str());
    std::abort();
  }
}

std::string scratch_file() {
  std::string tmpl = "/tmp/tarvo-jpeg-damage-fuzz-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  return tmpl + "/input.jpg";
}

struct Account {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  std::string damage;  // the first warning that tells of damage
};

// Read from the text, not from the codes the loader's table uses, so the
// account does not share the loader's mistakes.
void on_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto* a = reinterpret_cast<Account*>(info->err);
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  const std::string t = text;
  const bool padding = t.find("extraneous bytes before marker") != std::string::npos;
  const bool damage = t.starts_with("Corrupt JPEG data") || t.starts_with("Premature end of JPEG file");
  if (damage && !padding && a->damage.empty()) a->damage = t;
}

[[noreturn]] void on_error(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Account*>(info->err)->jump, 1);
}

// libjpeg's first damage warning over a full decode of every scan (the tail
// after the last scan is not read, as no decoder here reads it); empty when
// there is none. A file libjpeg cannot decode at all counts as damage too.
std::string damage_of(const uint8_t* data, size_t size) {
  jpeg_decompress_struct info{};
  Account a{};
  info.err = jpeg_std_error(&a.mgr);
  a.mgr.emit_message = on_message;
  a.mgr.error_exit = on_error;
  if (setjmp(a.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return a.damage.empty() ? "libjpeg failed" : a.damage;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * info.output_components, 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
  jpeg_destroy_decompress(&info);
  return a.damage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvo;
  static const std::string path = scratch_file();
  // A mutant that turned into another format's signature is that format's
  // business (load_fuzz); without any signature, the name makes it a JPEG.
  std::optional<ImageFormat> named = format_from_signature({data, std::min(size, kSignatureBytes)});
  if (named && *named != ImageFormat::Jpeg) return 0;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  ::close(fd);

  Result<Image> whole = load_image(path);
  Result<ReducedImage> reduced = load_image_reduced(path, 1);
  if (!whole && !reduced) return 0;
  const std::string damage = damage_of(data, size);
  require(!whole || damage.empty(), "a loaded JPEG decodes without damage", damage);
  require(!reduced || damage.empty(), "a JPEG a check reads decodes without damage", damage);
  return 0;
}
