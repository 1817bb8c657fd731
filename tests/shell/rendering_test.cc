// Whether the window turns accelerated compositing off: on software GL it
// cost start-up time and memory for nothing, on a GPU it is worth keeping.
#include "shell/rendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace tarvo {
namespace {

// Sets or clears one variable for the test's length, as it was before after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Case {
  const char* fault;
  bool render_node;
  const char* libgl_always_software;
  const char* gallium_driver;
  bool software;
};

// Each row names the machine that was misjudged.
const Case kCases[] = {
    {"a machine with a GPU lost its accelerated compositing", true, nullptr, nullptr, false},
    {"a virtual machine without a GPU composited on llvmpipe", false, nullptr, nullptr, true},
    {"a session forcing software GL was taken for a GPU", true, "1", nullptr, true},
    {"LIBGL_ALWAYS_SOFTWARE=0 was read as forcing software", true, "0", nullptr, false},
    {"GALLIUM_DRIVER=llvmpipe was taken for a GPU", true, nullptr, "llvmpipe", true},
    {"a hardware GALLIUM_DRIVER was taken for software", true, nullptr, "radeonsi", false},
};

TEST(RendersInSoftware, FollowsRenderNodeAndEnvironment) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fault);
    TempDir devices;
    if (c.render_node) devices.write("renderD128", "");
    devices.write("card0", "");  // a display without a render node is no GPU for GL
    ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", c.libgl_always_software);
    ScopedEnv driver("GALLIUM_DRIVER", c.gallium_driver);
    EXPECT_EQ(renders_in_software(devices.path()), c.software);
  }
}

TEST(RendersInSoftware, MissingDeviceFolderMeansSoftware) {
  ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", nullptr);
  ScopedEnv driver("GALLIUM_DRIVER", nullptr);
  EXPECT_TRUE(renders_in_software("/nonexistent/dri"));
}

}  // namespace
}  // namespace tarvo
