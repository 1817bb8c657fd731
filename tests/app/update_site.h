// A loopback update site for the update tests: an HTTPS server on 127.0.0.1
// (tests/app/update_site.mjs under node) with a certificate made here by
// openssl, and minisign key pairs made here by Debian's minisign, to sign
// packages with. One site serves a whole test program; each test writes the
// files it needs.
#pragma once

#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tarvo::update_test {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Runs a shell command line made of paths under our own temporary folder.
inline void must_run(const std::string& line) {
  ASSERT_EQ(std::system((line + " >/dev/null 2>&1").c_str()), 0) << line;
}

class LoopbackSite {
 public:
  LoopbackSite() {
    fs::create_directories(root());
    must_run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2"
             " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
             " -keyout '" + (dir_ / "key.pem").string() + "' -out '" + ca().string() + "'");
    for (const char* name : {"release", "other"}) {
      must_run("minisign -G -W -p '" + (dir_ / name).string() + ".pub' -s '" +
               (dir_ / name).string() + ".key'");
    }
    start_server();
  }

  ~LoopbackSite() {
    if (to_server_ >= 0) close(to_server_);  // the server ends with its input
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  fs::path root() const { return dir_ / "site"; }
  fs::path ca() const { return dir_ / "cert.pem"; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }
  // The endpoint as a build sets it, placeholders and all.
  std::string endpoint() const { return url("updates/{{target}}-{{arch}}/latest.json"); }
  // The document's path on this system (linux-x86_64 and so on).
  static std::string document_path(const std::string& platform) {
    return "updates/" + platform + "/latest.json";
  }

  // Base64 of a key pair's public key file: "release" or "other".
  std::string pubkey(const std::string& name = "release") const {
    return base64(slurp(dir_ / (name + ".pub")));
  }

  // Writes a file under the site's root.
  void put(const std::string& path, const std::string& bytes) const {
    fs::create_directories((root() / path).parent_path());
    std::ofstream(root() / path, std::ios::binary) << bytes;
  }
  void remove(const std::string& path) const {
    std::error_code ec;
    fs::remove(root() / path, ec);
  }

  // Base64 of the minisign signature of the site's file `path`, made with
  // key pair `name`; pre-hashed (minisign's default) or legacy.
  std::string sign(const std::string& path, const std::string& name = "release",
                   bool legacy = false) const {
    fs::path sig = dir_ / "last.minisig";
    must_run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" +
             (dir_ / name).string() + ".key' -m '" + (root() / path).string() + "' -x '" +
             sig.string() + "' -t 'tarvo test package'");
    return base64(slurp(sig));
  }

 private:
  void start_server() {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      const std::string script = std::string(TARVO_SOURCE_DIR) + "/tests/app/update_site.mjs";
      execlp("node", "node", script.c_str(), root().c_str(), ca().c_str(),
             (dir_ / "key.pem").c_str(), nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_server_ = in[1];
    FILE* from_server = fdopen(out[0], "r");
    ASSERT_NE(from_server, nullptr);
    ASSERT_EQ(std::fscanf(from_server, "%d", &port_), 1) << "the update site did not start";
    std::fclose(from_server);
  }

  TempDir temp_;
  fs::path dir_ = temp_.path();
  pid_t pid_ = -1;
  int to_server_ = -1;
  int port_ = 0;
};

}  // namespace tarvo::update_test
