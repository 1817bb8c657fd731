// tarvo-cli call answers picture commands with the raw bytes, on stdout or
// in the file named by --out.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "engine/temp_dir.h"
#include "engine/test_images.h"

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
  std::string args = "'{\"path\":\"" + photo + "\"}'";
  std::string to_file = dir.file("file.jpg");
  std::string to_stdout = dir.file("stdout.jpg");
  ASSERT_EQ(std::system((std::string(TARVO_CLI) + " call preview_image " + args + " --out '" + to_file + "'").c_str()), 0);
  ASSERT_EQ(std::system((std::string(TARVO_CLI) + " call preview_image " + args + " > '" + to_stdout + "'").c_str()), 0);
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
