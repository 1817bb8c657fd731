// tarvo-cli call answers picture commands with the raw bytes, on stdout or
// in the file named by --out.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/test_images.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tarvo {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CliPictureCall, WritesDecodableBytesToStdoutAndOut) {
  TempDir dir;
  std::string photo = dir.file("photo.jpg");
  quadrants(1600, 1200).jpegsave(photo.c_str());
  std::string args = R"({"path":")" + photo + R"("})";
  std::string to_file = dir.file("file.jpg");
  CliRun into_file = run_cli({"call", "preview_image", args, "--out", to_file});
  ASSERT_EQ(into_file.status, 0) << into_file.err;
  CliRun onto_stdout = run_cli({"call", "preview_image", args});
  ASSERT_EQ(onto_stdout.status, 0) << onto_stdout.err;
  std::string to_stdout = dir.write("stdout.jpg", onto_stdout.out);
  for (const std::string& path : {to_file, to_stdout}) {
    std::string bytes = slurp(path);
    Image img = Image::new_from_buffer(bytes.data(), bytes.size(), "");
    EXPECT_EQ(img.width(), 900) << path;
    EXPECT_EQ(img.height(), 675) << path;
  }
  EXPECT_EQ(slurp(to_file), slurp(to_stdout));
}

}  // namespace
}  // namespace tarvo
