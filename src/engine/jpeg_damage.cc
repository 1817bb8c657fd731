#include "engine/jpeg_damage.h"

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE without including it
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace tarvo {
namespace {

// What libjpeg's warnings say about the picture. Damage rows mean pixels
// were made up; the others are about bytes around the picture data, which
// real cameras and editors write now and then.
struct WarningKind {
  int code;
  bool damage;
  const char* example;  // libjpeg's text
};
constexpr WarningKind kWarnings[] = {
    {JWRN_HIT_MARKER, true, "Corrupt JPEG data: premature end of data segment"},
    {JWRN_JPEG_EOF, true, "Premature end of JPEG file"},
    {JWRN_HUFF_BAD_CODE, true, "Corrupt JPEG data: bad Huffman code"},
    {JWRN_ARITH_BAD_CODE, true, "Corrupt JPEG data: bad arithmetic code"},
    {JWRN_MUST_RESYNC, true, "Corrupt JPEG data: found marker 0xd9 instead of RST3"},
    // Padding or junk between segments: the picture data is untouched.
    {JWRN_EXTRANEOUS_DATA, false, "Corrupt JPEG data: 3 extraneous bytes before marker 0xda"},
    {JWRN_NOT_SEQUENTIAL, false, "Invalid SOS parameters for sequential JPEG"},
    {JWRN_JFIF_MAJOR, false, "Warning: unknown JFIF revision number 2.01"},
    {JWRN_ADOBE_XFORM, false, "Unknown Adobe color transform code 3"},
};

bool is_damage(int code) {
  for (const WarningKind& k : kWarnings) {
    if (k.code == code) return k.damage;
  }
  return false;
}

struct Verdict {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  std::string damage;  // libjpeg's text of the first damaging warning
};

std::string text_of(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  return text;
}

// Every warning comes here (libjpeg's own handler prints only the first);
// trace messages (level >= 0) are dropped.
void on_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto* v = reinterpret_cast<Verdict*>(info->err);
  ++info->err->num_warnings;
  if (v->damage.empty() && is_damage(info->err->msg_code)) v->damage = text_of(info);
}

[[noreturn]] void on_error(j_common_ptr info) {
  auto* v = reinterpret_cast<Verdict*>(info->err);
  v->damage = text_of(info);
  std::longjmp(v->jump, 1);
}

}  // namespace

Status check_jpeg_scan(std::span<const uint8_t> bytes) {
  jpeg_decompress_struct info{};
  Verdict v{};
  info.err = jpeg_std_error(&v.mgr);
  v.mgr.emit_message = on_message;
  v.mgr.error_exit = on_error;
  if (setjmp(v.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return fail(v.damage);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = 8;
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&info);
  // From libjpeg's own pool, freed with it: nothing here needs a destructor
  // that a longjmp would skip.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * info.output_components, 1);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
  // Like the decoder that made the picture, the tail after the last scan is
  // not read: a missing end marker after whole data changes no pixel.
  jpeg_destroy_decompress(&info);
  if (!v.damage.empty()) return fail(v.damage);
  return ok_status();
}

}  // namespace tarvo
