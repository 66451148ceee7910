// Reading the daemon's largest replies: the status polled every second and
// a long application list.
#include <benchmark/benchmark.h>

#include "api/daemon_api.hpp"

namespace {

using vtl::JsonValue;

// Measures how fast JSON replies become typed records. Two builders assemble a status reply and an
// application list as JSON values and write them to text once, before timing starts. The timed
// loops then only parse that text, into a DaemonStatus or a vector of AppEntry, and report a
// failed parse as an error of the benchmark. Field names and value types here therefore have to
// stay readable by those records.
JsonValue notification(int i) {
  return {{"id", i}, {"app", "Mail"}, {"summary", "Message " + std::to_string(i)},
          {"body", std::string(120, 'b')}, {"icon", "mail-unread"}, {"image", ""},
          {"urgency", 1}, {"ts", 1700000000000 + i}, {"has_actions", i % 2 == 0}};
}

// Builds the repeated parts first, as separate arrays, then nests them in the monitor and status
// objects. The loops must stay above those objects, which take the arrays as they are at that
// point. The list lengths set the size of the reply, so changing one makes new figures
// incomparable with earlier ones.
std::string status_text() {
  JsonValue outputs = JsonValue::array(), tools = JsonValue::array(), pads = JsonValue::array(),
            recent = JsonValue::array(), addons = JsonValue::array(), log = JsonValue::array();
  // Three monitors side by side: x is 0, 2560 and 5120, and only the first is primary.
  for (int i = 0; i < 3; ++i)
    outputs.push_back({{"name", "DP-" + std::to_string(i)}, {"description", "Monitor"}, {"width", 2560},
                       {"height", 1440}, {"refresh", 143.97}, {"x", i * 2560}, {"y", 0}, {"scale", 1.25},
                       {"primary", i == 0}, {"virtual_output", false}, {"enabled", true}});
  for (int i = 0; i < 6; ++i)
    tools.push_back({{"name", "tool" + std::to_string(i)}, {"installed", true}, {"path", "/usr/bin/tool"},
                     {"purpose", "capture and encode frames"}, {"install_hint", "pacman -S tool"}});
  for (int i = 0; i < 4; ++i)
    pads.push_back({{"id", "pad-" + std::to_string(i)}, {"name", "deck"}, {"kind", "dual_sense"}, {"bus_id", 1},
                    {"dev_id", "1-" + std::to_string(i)}, {"created_at", 1700000000}, {"connected", true},
                    {"last_input_ms", 1700000000123}, {"rumble", {0, 128}}, {"error", ""}});
  // Twenty entries, the same number the status reports as the notification count below.
  for (int i = 0; i < 20; ++i) recent.push_back(notification(i));
  // The additional brace level around the action makes "actions" a list holding one object, not
  // the object itself.
  for (int i = 0; i < 10; ++i)
    addons.push_back({{"id", "addon" + std::to_string(i)}, {"name", "Addon"}, {"version", "1.0.0"},
                      {"description", std::string(80, 'd')}, {"scope", "both"}, {"enabled", true},
                      {"actions", {{{"id", "a"}, {"label", "Run"}, {"description", "runs"}, {"confirm", false}}}},
                      {"tiles", 2}, {"has_theme", false}, {"has_clock", true}});
  // The log is the longest list of the status: 100 lines, each with its own time stamp and message
  // text.
  for (int i = 0; i < 100; ++i)
    log.push_back({{"ts", 1700000000000 + i}, {"level", "info"}, {"message", "request served in 3 ms " + std::to_string(i)}});
  JsonValue monitor = {{"running", true}, {"mode", "extend"}, {"position", "right"}, {"backend", "hyprland"},
                       {"backend_label", "Hyprland"}, {"compositor", "hyprland"}, {"output", "HEADLESS-2"},
                       {"width", 1280}, {"height", 800}, {"fps", 60}, {"quality", 80}, {"frame_age_ms", 16},
                       {"frames", 123456}, {"outputs", outputs}, {"tools", tools}, {"config_hint", "monitor=..."},
                       {"config_file", "~/.config/hypr/hyprland.conf"}, {"last_error", ""}, {"note", ""},
                       {"vm", ""}, {"vkms", false}, {"niri_virtual", false}, {"vkms_loaded", false},
                       {"started_at", 1700000000}};
  // The nested objects mirror the nesting of the record being read. "apps" under "audio" is an
  // explicit empty array, so that the field is still a list when it has no elements.
  JsonValue status = {
      {"name", "studio"}, {"hostname", "studio.local"}, {"version", "0.7.7"}, {"daemon_id", "d-1234"},
      {"platform", "linux"}, {"uptime_secs", 86400}, {"api_port", 47830},
      {"addresses", {"192.168.1.20", "10.0.0.5", "fe80::1"}}, {"setup_done", true}, {"connected_clients", 2},
      {"viiper", {{"installed", true}, {"running", true}, {"version", "1.2.0"}, {"api_addr", "127.0.0.1:3242"},
                  {"usb_addr", "127.0.0.1:3240"}, {"password_set", true}, {"key_path", "/home/u/.viiper/key"},
                  {"system_service", false}, {"usbip_installed", true}, {"auto_start", true}, {"error", ""}}},
      {"monitor", monitor},
      {"notifications", {{"enabled", true}, {"listening", true}, {"count", 20}, {"unread", 3}, {"backend", "dbus"},
                         {"error", ""}, {"recent", recent}}},
      {"ha", {{"configured", true}, {"connected", true}, {"url", "http://ha.local:8123"}, {"entities", 250},
              {"last_sync_ms", 1700000000000}, {"error", ""}, {"favorites", {"light.kitchen", "switch.tv"}}}},
      {"pads", pads},
      {"audio", {{"available", true}, {"backend", "pipewire"}, {"running", true}, {"source", "default"},
                 {"apps", JsonValue::array()}, {"rate", 48000}, {"channels", 2}, {"bytes", 123456789}, {"seconds", 640},
                 {"error", ""}}},
      {"addons", addons}, {"config_dir", "/home/u/.config/vtl-daemon"}, {"log_tail", log}};
  return vtl::json::write(status, false);
}

std::string apps_text() {
  JsonValue apps = JsonValue::array();
  // Every seventh entry is a terminal program: i = 0, 7, ... 294 gives 43 of them, against 257
  // with a window. Ids and names differ per entry, while the comment and source texts repeat.
  for (int i = 0; i < 300; ++i)
    apps.push_back({{"id", "org.example.App" + std::to_string(i) + ".desktop"}, {"name", "Application " + std::to_string(i)},
                    {"comment", "Does useful things for the user"}, {"kind", i % 7 ? "gui" : "terminal"},
                    {"source", "/usr/share/applications"}, {"has_icon", true}});
  return vtl::json::write(apps, false);
}

void BM_ReadDaemonStatus(benchmark::State& state) {
  // Built outside the loop, so that writing the JSON is not part of the figure.
  const std::string text = status_text();
  for (auto _ : state) {
    auto r = vtl::json::read<vtl::DaemonStatus>(text);
    if (!r) state.SkipWithError(r.error().c_str());
    // Keeps the parsed record observable, so the compiler cannot drop the parse as unused.
    benchmark::DoNotOptimize(r);
  }
  // Iterations times the reply's length lets the library report bytes per second; the "bytes"
  // counter beside it gives the length of a single reply, without which a change in throughput is
  // hard to judge.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadDaemonStatus);

void BM_ReadAppList300(benchmark::State& state) {
  const std::string text = apps_text();
  for (auto _ : state) {
    // Unlike the status, the top level here is an array, so the target type is a vector with one
    // entry per application.
    auto r = vtl::json::read<std::vector<vtl::AppEntry>>(text);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadAppList300);

}  // namespace
