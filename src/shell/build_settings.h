// Tarvo's identity and its window, fixed at build time.
#pragma once

#include <string_view>

namespace tarvo::build {

inline constexpr std::string_view kProductName = "Tarvo";
inline constexpr std::string_view kVersion = TARVO_VERSION;  // from the CMake project
// Reverse-DNS identifier: the application's D-Bus name, its desktop entry and
// icon name, and the name of its per-user folders.
inline constexpr const char* kIdentifier = "app.tarvo.Tarvo";
inline constexpr std::string_view kDescription =
    "Tarvo - compress images to a target size, offline, in bulk, with form presets";

inline constexpr const char* kWindowTitle = "Tarvo";
inline constexpr int kWindowWidth = 960;  // logical pixels, inner size
inline constexpr int kWindowHeight = 720;
inline constexpr int kWindowMinWidth = 700;
inline constexpr int kWindowMinHeight = 520;

// The page is served from this scheme and origin; commands go to
// kScheme://kHost/ipc/<name> on the same origin.
inline constexpr const char* kScheme = "tarvo";
inline constexpr std::string_view kHost = "app";
inline constexpr const char* kStartPage = "tarvo://app/index.html";

// The page loads nothing remote: scripts, styles, pictures and connections
// come from its own origin only; inline styles are allowed, inline scripts
// are not. Pictures from commands arrive as bytes and are shown as blob: or
// data: addresses.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    "img-src 'self' data: blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "script-src 'self'; "
    "connect-src 'self'; "
    "object-src 'none'; "
    "base-uri 'none'; "
    "form-action 'none'";

// Test builds (TARVO_TEST_BUILD) accept remote automation, the developer
// tools, a page served from disk (TARVO_DEV_UI) and the test seams of
// test_seams.h; a release build has none of them.
#ifdef TARVO_TEST_BUILD
inline constexpr bool kTestBuild = true;
#else
inline constexpr bool kTestBuild = false;
#endif

}  // namespace tarvo::build
