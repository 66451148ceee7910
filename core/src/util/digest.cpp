/*
 * Computes SHA-256 through OpenSSL's EVP interface and writes digests as hex. The constructor
 * prepares the context, update feeds it and finish closes it, after which it takes no more bytes.
 */
#include "util/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace vtl {

struct Sha256::Ctx {
  EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : ctx_(std::make_unique<Ctx>()) {
  ctx_->md = EVP_MD_CTX_new();
  if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1) {
    // A destructor does not run when its constructor throws, so the context is freed here; null is
    // allowed.
    EVP_MD_CTX_free(ctx_->md);
    throw std::runtime_error("SHA-256 unavailable");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_->md); }

Sha256& Sha256::update(const void* data, std::size_t size) {
  if (size) EVP_DigestUpdate(ctx_->md, data, size);
  return *this;
}

Sha256Digest Sha256::finish() {
  Sha256Digest out{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_->md, out.data(), &n);
  return out;
}

Sha256Digest sha256(std::string_view bytes) { return Sha256().update(bytes).finish(); }

std::string hex_digest(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (const auto b : digest) {
    // High half first: 0x3f gives "3f".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace vtl
