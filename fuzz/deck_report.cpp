// Raw HID reads of the deck's controller: any run of reads (each prefixed by
// its length byte) gives well-formed messages and at most one notice per run
// of odd reports.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.hpp"
#include "input/hid_report.hpp"

// Cuts the input into reads and gives each one to the plain decoder and to the stateful handler.
// The decoder's verdict decides which rule the handler's events must meet, and one state lasts
// through the whole input so that runs of odd reports can build up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  HidReportState state;
  std::size_t at = 0, odd_run = 0, notices_in_run = 0;
  while (at < size) {
    // Lengths run from 0 to 71, on both sides of the 64 a state report needs, and are cut to the
    // bytes left: a first byte of 200 in a 10-byte input asks for 56 and gets 9.
    const std::size_t len = std::min<std::size_t>(data[at] % 72, size - at - 1);
    std::span<const std::uint8_t> read(data + at + 1, len);
    at += 1 + len;
    const bool good = decode_deck_report(read).has_value();
    fuzz::check(!good || (len == 64 && read[0] == 1 && read[1] == 0 && read[2] == 9), "only state reports decode");
    std::vector<DeviceEvent> out;
    handle_hid_read(state, read, "/dev/hidraw0", out);
    if (good) {
      odd_run = notices_in_run = 0;
      fuzz::check(out.size() >= 2, "every report sends both trackpads");
    } else {
      ++odd_run;
      notices_in_run += out.size();
      fuzz::check(notices_in_run <= 1 && (out.empty() || odd_run == 50), "one notice, fifty reports into a run");
    }
    for (const DeviceEvent& ev : out) {
      if (auto* a = std::get_if<DeviceEvent::Axis>(&ev.v); a && a->kind == DeviceKind::DeckGamepad)
        fuzz::check(std::isfinite(a->value) && a->value >= -1.0f && a->value <= 1.0f, "sticks and triggers in -1..1");
      if (auto* t = std::get_if<DeviceEvent::TrackpadSample>(&ev.v))
        fuzz::check(std::fabs(t->x) <= 1.0f && std::fabs(t->y_down) <= 1.0f, "trackpads in -1..1");
    }
  }
  return 0;
}
