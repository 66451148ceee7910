#pragma once
// A UDP socket on loopback where the computer's virtual gamepad would
// listen; counts the deck's packets of one pad.
#include <cstdint>

namespace vtl::test {

struct PadListener {
  int fd = -1;
  std::uint16_t port = 0;
  // AF_INET or AF_INET6; port 0 takes a free one.
  explicit PadListener(int family, std::uint16_t want = 0);
  ~PadListener();
  PadListener(const PadListener&) = delete;
  PadListener& operator=(const PadListener&) = delete;
  // Packets of pad 0x1f taken so far.
  int take();
};

}  // namespace vtl::test
