// What this copy of Tarvo was built as: its version and its update site.
// The values are build settings (CMake); a plain source build has no update
// site.
#pragma once

#include <string_view>

namespace tarvo::build_info {

// The release version, from the CMake project ("0.5.0").
std::string_view version();

// The update document's address with the placeholders {{target}} and
// {{arch}}; empty when this build has no update site.
std::string_view update_endpoint();

// The update-signature public key: Base64 of the two-line minisign key file;
// empty when this build has no update site.
std::string_view update_pubkey();

}  // namespace tarvo::build_info
