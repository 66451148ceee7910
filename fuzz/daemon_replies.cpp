// Every record the daemon replies with, and the text of an error reply: a
// reply that reads must write out, read back and write out the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/daemon_api.hpp"
#include "api/daemon_error.hpp"
#include "api/records.hpp"
#include "fuzz_check.hpp"

namespace {

template <class T>
void round_trip(std::string_view text) {
  auto first = vtl::json::read<T>(text);
  if (!first.ok()) return;
  std::string written = vtl::json::write(*first);
  auto again = vtl::json::read<T>(written);
  if (!again.ok()) vtl::fuzz::broken("a reply written out does not read back: " + again.error());
  vtl::fuzz::check(vtl::json::write(*again) == written, "the second write differs from the first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<Ping>(text);
  round_trip<PairResponse>(text);
  round_trip<PadCreated>(text);
  round_trip<MediaState>(text);
  round_trip<AudioStatus>(text);
  round_trip<MonitorStatus>(text);
  round_trip<BluetoothStatus>(text);
  round_trip<Spectrum>(text);
  round_trip<HaStates>(text);
  round_trip<DaemonStatus>(text);
  round_trip<std::vector<AppEntry>>(text);
  round_trip<std::vector<AudioApp>>(text);
  round_trip<std::vector<Notification>>(text);
  round_trip<std::vector<HaCategory>>(text);
  round_trip<std::vector<HaPreset>>(text);
  round_trip<JsonValue>(text);
  (void)daemon_error_text(text);
  return 0;
}
