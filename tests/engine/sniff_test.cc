#include "engine/sniff.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "records/msg.h"
#include "support/temp_dir.h"

namespace tarvo {
namespace {

std::string key_of(const Status& s) {
  if (s) return "ok";
  std::optional<ParsedMsg> m = parse_msg(s.error());
  return m ? m->key : "(plain) " + s.error();
}

// Guards against the list showing a file as ready that Compress cannot read,
// and against refusing one it can: the content decides, not the name, except
// for the two formats read without a signature.
TEST(SniffImage, JudgesByTheFirstBytes) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.jpg").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.jpg");
  struct Case {
    std::string path;
    const char* key;
  } cases[] = {
      {dir.write("empty.jpg", ""), "engine.decodeFailed"},
      {dir.write("words.jpg", "these are words, not pixels\n"), "engine.decodeFailed"},
      {dir.write("short.png", "\x89P"), "engine.decodeFailed"},
      {dir.file("missing.jpg"), "engine.openFailed"},
      {dir.file("folder.jpg"), "engine.openFailed"},
      {dir.file("pipe.jpg"), "engine.openFailed"},
      {dir.write("photo.jpg", "\xFF\xD8\xFF\xE0 rest of a JPEG"), "ok"},
      // A PNG saved under a JPEG's name is read by its content.
      {dir.write("png-named.jpg", "\x89PNG\r\n\x1A\n and more"), "ok"},
      {dir.write("scan.tga", std::string("\0\0\2\0\0\0\0\0", 8) + "pixels"), "ok"},
      {dir.write("phone.HEIC", "no box in sight"), "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(key_of(sniff_image(c.path)), c.key) << c.path;
}

}  // namespace
}  // namespace tarvo
