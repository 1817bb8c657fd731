// Whether this machine draws with a software GL renderer (llvmpipe and
// alike): no GPU render node, or the user or session forced software GL.
// There, WebKit's accelerated compositing costs start-up time and memory
// (a GL context in each process, compositing on the processor) and draws
// nothing faster, so the window turns it off.
#pragma once

#include <filesystem>

namespace tarvo {

// Reads the environment (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER) and the
// folder of GPU device nodes, `devices`; cheap, no GL is started. A GPU whose
// render node exists but has no 3D driver is not detected.
bool renders_in_software(const std::filesystem::path& devices = "/dev/dri");

}  // namespace tarvo
