#pragma once
// A UDP socket on loopback where the computer's virtual gamepad would
// listen; hands back what arrived, or counts the deck's packets of one pad.
#include <cstdint>
#include <vector>

namespace vtl::test {

struct PadListener {
  int fd = -1;
  std::uint16_t port = 0;
  // AF_INET or AF_INET6; port 0 takes a free one.
  explicit PadListener(int family, std::uint16_t want = 0);
  ~PadListener();
  PadListener(const PadListener&) = delete;
  PadListener& operator=(const PadListener&) = delete;
  bool ok() const { return fd >= 0; }
  // Datagrams arrived so far; loopback delivers before sendto returns.
  std::vector<std::vector<std::uint8_t>> take_datagrams();
  // Packets of pad 0x1f taken so far.
  int take();
};

}  // namespace vtl::test
