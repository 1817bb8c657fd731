#include "app/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "rules/unicode_text.h"

namespace tarvo {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

std::string_view trim(std::string_view s) {
  const char* space = " \t\r\n";
  size_t first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::optional<std::vector<uint8_t>> from_base64(std::string_view text) {
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

// Splits a minisign file into its lines; a final line break is optional,
// and a carriage return before a line break is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  if (text.empty() || text.ends_with('\n')) lines.pop_back();
  return lines;
}

// The text of a Base64 file, decoded.
std::optional<std::string> decoded_text(std::string_view base64) {
  std::optional<std::vector<uint8_t>> bytes = from_base64(trim(base64));
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool ready() {
  // Safe to call from several threads and more than once.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

std::string key_id_hex(const std::array<uint8_t, 8>& id) {
  // minisign prints the id as a little-endian 64-bit number.
  std::string hex;
  char two[3];
  for (size_t i = id.size(); i-- > 0;) {
    std::snprintf(two, sizeof two, "%02X", id[i]);
    hex += two;
  }
  return hex;
}

Result<MinisignKey> parse_minisign_key(std::string_view base64) {
  std::optional<std::string> text = decoded_text(base64);
  if (!text) return fail("update key: not Base64");
  std::vector<std::string_view> lines = lines_of(*text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return fail("update key: not a minisign public key file");
  }
  std::optional<std::vector<uint8_t>> record = from_base64(lines[1]);
  if (!record || record->size() != 42) return fail("update key: the key line is not 42 bytes");
  if ((*record)[0] != 'E' || (*record)[1] != 'd') return fail("update key: not an Ed25519 key");
  MinisignKey key;
  std::memcpy(key.id.data(), record->data() + 2, key.id.size());
  std::memcpy(key.ed25519.data(), record->data() + 10, key.ed25519.size());
  return key;
}

Status verify_minisign(std::string_view message, std::string_view signature_base64,
                       const MinisignKey& key) {
  if (!ready()) return fail("signature: the crypto library did not start");
  std::optional<std::string> text = decoded_text(signature_base64);
  if (!text) return fail("signature: not Base64");
  std::vector<std::string_view> lines = lines_of(*text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail("signature: not a minisign signature file");
  }
  std::optional<std::vector<uint8_t>> sig = from_base64(lines[1]);
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES) {
    return fail("signature: the signature line is not 74 bytes");
  }
  std::optional<std::vector<uint8_t>> global = from_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) {
    return fail("signature: the trusted comment's signature is not 64 bytes");
  }
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  if (!legacy && !prehashed) return fail("signature: unknown algorithm");
  std::array<uint8_t, 8> id;
  std::memcpy(id.data(), sig->data() + 2, id.size());
  if (id != key.id) {
    return fail("signature: made with another key (" + key_id_hex(id) + ", expected " +
                key_id_hex(key.id) + ")");
  }
  const uint8_t* ed_sig = sig->data() + 10;

  std::array<uint8_t, crypto_generichash_BYTES_MAX> hash;
  const auto* signed_bytes = reinterpret_cast<const uint8_t*>(message.data());
  size_t signed_size = message.size();
  if (prehashed) {
    crypto_generichash(hash.data(), hash.size(), signed_bytes, signed_size, nullptr, 0);
    signed_bytes = hash.data();
    signed_size = hash.size();
  }
  if (crypto_sign_verify_detached(ed_sig, signed_bytes, signed_size, key.ed25519.data()) != 0) {
    return fail("signature: the package does not match its signature");
  }

  // The trusted comment is signed together with the signature it follows.
  std::string_view comment = lines[2].substr(kTrusted.size());
  std::vector<uint8_t> global_message(ed_sig, ed_sig + crypto_sign_BYTES);
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), global_message.data(), global_message.size(),
                                  key.ed25519.data()) != 0) {
    return fail("signature: the trusted comment does not match its signature");
  }
  return ok_status();
}

}  // namespace tarvo
