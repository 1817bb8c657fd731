// Checking a signed package in the minisign format: the update site's public
// key and each package's signature are Base64 texts of minisign's own files
// (the two-line key file, the four-line signature file).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/result.h"

namespace tarvo {

struct MinisignKey {
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 32> ed25519{};
};

// Reads the Base64 of a minisign public key file (white space around it is
// ignored); error "update key: {why}".
Result<MinisignKey> parse_minisign_key(std::string_view base64);

// The key id as minisign prints it: 16 upper-case hex digits.
std::string key_id_hex(const std::array<uint8_t, 8>& id);

// Checks `message` against the Base64 of a minisign signature file: the
// signature is made by `key` (same key id), over the message itself (legacy
// "Ed") or its BLAKE2b-512 hash ("ED"), and its trusted comment is signed
// too. Every error text starts with "signature: ".
Status verify_minisign(std::string_view message, std::string_view signature_base64,
                       const MinisignKey& key);

}  // namespace tarvo
