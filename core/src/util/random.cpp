/*
 * Fills a buffer from getrandom and spells each byte as two digits, high half first: 0x3c becomes
 * "3c".
 */
#include "util/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace vtl {

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::getrandom(buf.data() + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 sets no errno, so EIO supplies the message; a short read just goes round again
    // for the rest.
    if (n <= 0)
      throw std::runtime_error("random source unavailable: " +
                               std::system_category().message(n < 0 ? errno : EIO));
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : buf) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace vtl
