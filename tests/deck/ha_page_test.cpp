// The Home Assistant page drawn headless in its three states, taps through
// the input queue, and the phone page on loopback: started from the form,
// stopped by cancel, by leaving the page and by deleting the edited server,
// expired after more than 300 s, and a pair from a plain HTTP client stored
// under the typed name. The QR square is read back module by module and
// scanned by ZBar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/config_save.hpp"
#include "ha/ha.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "support/loopback_http.hpp"
#include "support/qr_scan.hpp"
#include "theme/style.hpp"
#include "util/qr_code.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;
using test::ha_entity;

// The config holds one server, s1, which is also the active one. Tests that change or delete a
// server name it by this id.
DeckConfig own_server() {
  DeckConfig c = test::AppFixture::with_host();
  c.ha_instances = {HaInstance{"s1", "home", "http://ha.lan:8123", "tok1"}};
  c.ha_active = "s1";
  return c;
}

// Pairs the page's draw function with a fake app, so a test can set app state, draw frames and tap
// what was drawn. The page is selected in the navigation as well, because a tick on another page
// stops a running phone link.
class HaPage : public test::PageFrames {
 public:
  explicit HaPage(DeckConfig config = test::AppFixture::with_host())
      : PageFrames(draw_ha_page, ImVec2(1280, 1400), std::move(config)) {
    f.app.nav.page = Page::Ha;
    // Loopback stands in for the address on the local network, so a link started from the page
    // listens where a client in the same process can reach it. AStartFailureIsSaid swaps this for
    // a function that finds no address.
    f.app.services.lan_address = [] { return std::optional<std::string>("127.0.0.1"); };
  }
  // Delivers a good fetch through the same message a finished job would post, tagged with the
  // app's current origin and source. It can be called again later in a test to play the next
  // successful fetch.
  void with_entities() {
    vtl::HaStates s;
    // light.a has to be on: the Movie scenario turns it off, and the capture of current lights
    // needs a lit one.
    s.entities = {ha_entity("light.a", "on", {{"brightness", 255}}), ha_entity("cover.blind", "open")};
    s.fetched_ms = 5;
    s.connected = true;
    s.categories = {HaCategory{"c1", "Evening", {"light.a"}}, HaCategory{"c2", "Hall", {}}};
    // One action in the preset is what makes its button read "Movie · 1".
    s.presets = {HaPreset{"p1", "Movie", "", {{"light.a", "turn_off", nullptr}}}};
    f.apply(JobMsg::HaStates{f.origin(), s, f.app.ha.source});
  }
};

// Each block builds its own page, so no open panel or error carries over from one state to the
// next.
TEST(HaPageFrames, TheThreeStates) {
  {
    HaPage page;
    page.frames(2);
    for (const char* t : {"home assistant", "not configured", "servers", "connect home assistant", "connect",
                          "enter from a phone", "optional", "show", "http://homeassistant.local:8123"})
      EXPECT_TRUE(page.shows(t)) << t;
    // The form is on screen here without a cancel button, as no server exists to go back to; the
    // same form opened through "add a server" does have one.
    for (const char* t : {"refresh", "cancel", "the computer"}) EXPECT_FALSE(page.shows(t)) << t;
  }
  {
    HaPage page(own_server());
    // The flag is set by hand and no job runs. The entity list stays empty in both halves of this
    // block, so the flag alone decides whether the page hints at a bad token or waits.
    page.f.app.ha.in_flight = true;
    page.frames(2);
    EXPECT_TRUE(page.shows("configured, offline"));
    EXPECT_TRUE(page.shows("refresh"));
    EXPECT_TRUE(page.shows("home · http://ha.lan:8123 · 0 entities · 1 rooms"));
    EXPECT_FALSE(page.shows("no entities. check the token and the address.")) << "a spinner while fetching";
    page.f.app.ha.in_flight = false;
    page.f.app.ha.states_error = "Home Assistant: HTTP 401: unauthorized";
    page.frames(1);
    EXPECT_TRUE(page.shows("no entities. check the token and the address."));
    EXPECT_TRUE(page.shows("Home Assistant: HTTP 401: unauthorized"));
    EXPECT_FALSE(page.shows("connect home assistant"));
  }
  {
    HaPage page(own_server());
    page.with_entities();
    // The panels are opened by their flags, not by taps, so that the texts of all three can be
    // looked for in one frame.
    page.f.app.ha.servers_open = true;
    page.f.app.ha.categories_open = true;
    page.f.app.ha.scenarios_open = true;
    page.frames(2);
    for (const char* t : {"connected", "done", "covers with one button", "servers", "add a server", "the computer",
                          "no home assistant on the computer", "home", "change", "delete", "categories",
                          "tab order and tile order inside each one.", "new category", "add", "scenarios",
                          "capture current lights", "Movie · 1", "new scenario name"})
      EXPECT_TRUE(page.shows(t)) << t;
    EXPECT_FALSE(page.shows("connect home assistant")) << "a server exists: no form until asked";
  }
}

// A failed fetch has to change the status without throwing away the entities of the last good one,
// and the next good fetch has to undo the change.
TEST(HaPageFrames, AnOwnServerThatStopsAnsweringIsNotShownConnected) {
  HaPage page(own_server());
  page.with_entities();
  page.frames(2);
  ASSERT_TRUE(page.shows("connected"));
  const char* error = "Home Assistant: HTTP 502: bad gateway";
  // The same message type carries the error in place of the states, so success and failure take
  // one path into the app.
  page.f.apply(JobMsg::HaStates{page.f.origin(), err(std::string(error)), page.f.app.ha.source});
  page.frames(2);
  EXPECT_TRUE(page.shows(error));
  EXPECT_FALSE(page.shows("connected"));
  EXPECT_TRUE(page.shows("configured, offline"));
  EXPECT_TRUE(page.shows("retry")) << "the notice card under the status";
  EXPECT_EQ(page.f.app.ha.entities.size(), 2u) << "the last data stays";
  page.with_entities();
  page.frames(2);
  EXPECT_TRUE(page.shows("connected")) << "the next good fetch clears it";
  EXPECT_FALSE(page.shows(error));
}

// The steps build on each other: the panel must be open before its "add a server" can be tapped,
// and the refused connect leaves the form open for the one that succeeds.
TEST(HaPageFrames, TapsOpenPanelsChooseAndConnect) {
  HaPage page(own_server());
  page.frames(2);
  page.tap("servers");
  EXPECT_TRUE(page.f.app.ha.servers_open);
  page.tap("add a server");
  EXPECT_TRUE(page.f.app.ha.form_open);
  EXPECT_TRUE(page.shows("add a server")) << "the form's title";
  EXPECT_TRUE(page.shows("cancel"));
  // Only the token is missing here. The address is never typed in this test, and the later connect
  // succeeds once a token is there.
  page.tap("connect");
  EXPECT_EQ(page.f.app.ha.form_message, "the address and the token are needed");
  // The fetch error and the form's own message are separate fields, and both must be visible at
  // the same time.
  page.f.app.ha.states_error = "no route (HTTP 502)";
  page.frames(1);
  EXPECT_TRUE(page.shows("the address and the token are needed"));
  EXPECT_TRUE(page.shows("no route (HTTP 502)")) << "on the status card";
  // The second argument counts occurrences from zero, so 1 asks for a second copy of the text.
  // There must be none, or the error would be drawn on the form too.
  EXPECT_FALSE(page.shows("no route (HTTP 502)", 1)) << "and not as the form's line";

  page.f.app.ha.form_token = "secret";
  page.f.app.ha.form_name = "second";
  page.tap("connect");
  // The new server is appended after s1 and becomes the active one at once.
  ASSERT_EQ(page.f.app.config.ha_instances.size(), 2u);
  EXPECT_EQ(page.f.app.config.ha_instances[1].url, "http://homeassistant.local:8123") << "the default address";
  EXPECT_EQ(page.f.app.config.ha_active, page.f.app.config.ha_instances[1].id);
  EXPECT_FALSE(page.f.app.ha.form_open);

  page.tap_text("the computer", 1);  // the first is the panel's note
  EXPECT_EQ(page.f.app.config.ha_active, "");
  EXPECT_EQ(page.f.app.toast->text, "home assistant source switched");
  page.frames(1);  // the row's buttons settle at the right edge
  page.tap("done");
  EXPECT_FALSE(page.f.app.ha.servers_open);
}

// No own server is configured, so the computer is the source and the edits to categories and
// scenarios leave as jobs, which the fake job list counts.
TEST(HaPageFrames, EditorsWorkOnTheirListsThroughTaps) {
  HaPage page;
  page.f.app.link.computer_status = DaemonStatus{};
  page.f.app.link.computer_status->ha.configured = true;
  page.with_entities();
  page.f.app.ha.categories_open = true;
  page.f.app.ha.scenarios_open = true;
  page.frames(2);
  // The spaces around the name are trimmed before it is stored: "  Kids " becomes "Kids", third
  // after the two sample categories.
  page.f.app.ha.new_category = "  Kids ";
  page.tap("add");
  ASSERT_EQ(page.f.app.ha.categories.size(), 3u);
  EXPECT_EQ(page.f.app.ha.categories[2].name, "Kids");
  EXPECT_EQ(page.f.jobs->count("ha_categories"), 1);

  // Running the scenario sends one call for its one action, and the expected result is kept as
  // pending, so the light already counts as off before any answer comes back.
  page.tap("Movie · 1");
  ASSERT_EQ(page.f.jobs->ha_calls.size(), 1u);
  EXPECT_EQ(page.f.jobs->ha_calls[0].service, "turn_off");
  EXPECT_EQ(page.f.app.ha.pending.states["light.a"].state, "off");

  // The captured scenario goes to the end of the list, which leaves Movie at index 0 for the
  // typing below.
  page.f.app.ha.new_scenario = "Bright";
  page.tap("capture current lights");
  ASSERT_EQ(page.f.app.ha.presets.size(), 2u);
  EXPECT_EQ(page.f.app.toast->text, "scenario saved");

  // Typing a scenario's name: nothing goes out until the field is left.
  const auto field = control_rect("##scenario");
  // The field's rectangle is known only if it was drawn, so a missing editor ends the test here
  // and not at the dereference.
  ASSERT_TRUE(field);
  // The click lands right of the short name, which puts the caret at its end; the typed character
  // then turns "Movie" into "Movie!".
  page.ui.click(field->GetCenter(), page.drawer());
  page.ui.text("!");
  page.frames(2);
  EXPECT_EQ(page.f.app.ha.presets[0].name, "Movie!");
  EXPECT_EQ(page.f.jobs->count("ha_presets"), 1) << "only the capture's save so far";
  // Press and release each get a frame of their own, as ImGui reads key changes frame by frame.
  // Enter ends the edit, and that is what sends the second save.
  page.ui.key(ImGuiKey_Enter, true);
  page.frames(1);
  page.ui.key(ImGuiKey_Enter, false);
  page.frames(1);
  EXPECT_EQ(page.f.jobs->count("ha_presets"), 2);

  // Two panels are open, and the tap takes the first match, which belongs to the categories.
  page.tap("done");
  EXPECT_FALSE(page.f.app.ha.categories_open);
}

// ---- phone page ---------------------------------------------------------------

TEST(HaPhoneLink, StartedFromTheFormStoredUnderTheTypedName) {
  // The name is typed on the deck and the phone sends only the address and the token, so the
  // stored server joins input from both sides.
  HaPage page;
  page.frames(2);
  page.f.app.ha.form_name = "  phone home ";
  page.tap("enter from a phone");
  // A failed start is reported as a toast, so its text is printed to show why there is no link.
  ASSERT_TRUE(page.f.app.ha.phone) << (page.f.app.toast ? page.f.app.toast->text : "");
  // Copied, because the session is gone by the end of the test.
  const std::string address = page.f.app.ha.phone->page_address();
  EXPECT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
  page.frames(1);
  EXPECT_TRUE(page.shows("waiting for the token"));
  EXPECT_TRUE(page.shows(address));
  EXPECT_FALSE(page.shows("enter from a phone")) << "the fields wait behind the panel";
  // A second start while a link runs must leave it alone. The same port and path show that the
  // session was not replaced.
  start_phone_link(page.f.app, page.f.clock.now());
  EXPECT_EQ(page.f.app.ha.phone->page_address(), address) << "one page at a time";

  const std::string reply = test::post_form(page.f.app.ha.phone->port(), page.f.app.ha.phone->path(),
                                      "address=http%3A%2F%2Fha.lan%3A8123&token=+tok+en+");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply;
  // The reply can reach the client before the app knows of the pair, so the app is polled up to
  // 100 times, 10 ms apart. The manual clock stands still meanwhile, so the link cannot expire in
  // this loop.
  for (int i = 0; i < 100 && page.f.app.ha.phone; ++i) {
    poll_phone_link(page.f.app, page.f.clock.now());
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(page.f.app.ha.phone);
  // Storing the server and making it active must be one save, not two.
  ASSERT_EQ(page.f.saves.size(), 1u);
  ASSERT_EQ(page.f.saves[0].ha_instances.size(), 1u);
  EXPECT_EQ(page.f.saves[0].ha_instances[0].name, "phone home");
  EXPECT_EQ(page.f.saves[0].ha_instances[0].url, "http://ha.lan:8123");
  EXPECT_EQ(page.f.saves[0].ha_instances[0].token, "tok en") << "a + is a space; the ends are trimmed";
  EXPECT_EQ(page.f.saves[0].ha_active, page.f.saves[0].ha_instances[0].id);
  EXPECT_EQ(page.f.app.toast->text, "home assistant connected");
}

// Each case gets a new page with a running link, ends it in its own way, and is then checked for
// the session, the toast and the closed port.
TEST(HaPhoneLink, EveryWayItEnds) {
  struct Case {
    const char* what;
    // Receives the page with its link already running and performs the one step under test.
    std::function<void(HaPage&)> end;
    const char* toast;  // nullptr: none
  };
  // The first two cases sit on both sides of the limit: 300 s keeps the link, 300.001 s ends it.
  // Only the time handed to the poll moves, not the fixture's clock.
  const std::vector<Case> cases = {
      {"at exactly 300 s it still runs", [](HaPage& p) { poll_phone_link(p.f.app, p.f.clock.now() + 300s); },
       nullptr},
      {"after more than 300 s it expires",
       [](HaPage& p) { poll_phone_link(p.f.app, p.f.clock.now() + 300s + 1ms); }, "the token page has expired"},
      {"leaving the page", [](HaPage& p) {
         // Nothing about the phone link is called directly here; the app's own tick has to notice
         // that the page is no longer shown.
         p.f.app.nav.page = Page::Home;
         p.f.tick();
       }, nullptr},
      {"the panel's cancel", [](HaPage& p) { p.tap("##phone-cancel"); }, nullptr},
      {"the header's cancel", [](HaPage& p) { p.tap("cancel"); }, nullptr},
      {"deleting the edited server",
       [](HaPage& p) { apply_ha_server_requests(p.f.app, {.remove = "s1"}, p.f.clock.now()); }, nullptr},
  };
  for (const Case& c : cases) {
    HaPage page(own_server());
    page.f.app.ha.servers_open = true;
    // Puts s1 into the form for editing, which the deletion case relies on: it removes the very
    // server being edited.
    apply_ha_server_requests(page.f.app, {.change = "s1"}, page.f.clock.now());
    page.frames(2);
    page.tap("enter from a phone");
    ASSERT_TRUE(page.f.app.ha.phone) << c.what;
    // Read before the link ends, since the session that knows the port is destroyed with it.
    const int port = page.f.app.ha.phone->port();
    // Clears earlier toasts, so one found below can only come from the way the link ended.
    page.f.app.toast.reset();
    c.end(page);
    // The expectation hangs on the wording of the case: the one whose name starts with "at
    // exactly" keeps running. Renaming it changes what is tested.
    const bool runs = std::string_view(c.what).starts_with("at exactly");
    EXPECT_EQ(page.f.app.ha.phone != nullptr, runs) << c.what;
    if (c.toast) {
      ASSERT_TRUE(page.f.app.toast) << c.what;
      EXPECT_EQ(page.f.app.toast->text, c.toast) << c.what;
    } else {
      EXPECT_FALSE(page.f.app.toast) << c.what;
    }
    if (runs) continue;
    // The listener closes within the thread's wait.
    bool closed = false;
    // The path is not the link's key, so a probe that still gets through submits nothing. An empty
    // reply means that nobody answers on the port any more; up to 200 tries, 10 ms apart, allow
    // for that.
    for (int i = 0; i < 200 && !closed; ++i) {
      closed = test::post_form(port, "/x", "a").empty();
      if (!closed) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(closed) << c.what;
    page.frames(1);
    // The button is expected back only where the form is still open.
    if (page.f.app.ha.form_open) {
      EXPECT_TRUE(page.shows("enter from a phone")) << c.what;
    }
  }
}

// Without a local address no session may be left behind, and the reason, which reads "no address
// on the local network", is shown as an error toast after the "page: " prefix.
TEST(HaPhoneLink, AStartFailureIsSaid) {
  HaPage page;
  page.f.app.services.lan_address = [] { return std::optional<std::string>(); };
  start_phone_link(page.f.app, page.f.clock.now());
  EXPECT_FALSE(page.f.app.ha.phone);
  ASSERT_TRUE(page.f.app.toast);
  EXPECT_EQ(page.f.app.toast->text, "page: нет адреса в локальной сети");
  EXPECT_EQ(page.f.app.toast->kind, ToastKind::Error);
}

// Paints a solid rectangle as GL fills it: every pixel whose centre lies
// inside, blended by the colour's alpha.
void fill_rect(std::vector<std::uint8_t>& rgba, int side, ImVec2 min, ImVec2 max, ImU32 col) {
  const ImVec4 c = ImGui::ColorConvertU32ToFloat4(col);
  // Rounding an edge to the nearest whole pixel is the same as testing pixel centres: an edge at
  // 8.3 starts at pixel 8, one at 8.6 at pixel 9, whose centre is the first inside. Neighbours
  // that share an edge round it alike, so they neither overlap nor leave a gap. The clamp keeps
  // the loops inside the image.
  auto edge = [side](float at) { return std::clamp(static_cast<int>(std::lround(at)), 0, side); };
  const int x0 = edge(min.x), x1 = edge(max.x), y0 = edge(min.y), y1 = edge(max.y);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * side + x) * 4;
      const float rgb[3] = {c.x, c.y, c.z};
      // Source over destination: an opaque colour replaces the pixel, while white at alpha 128/255
      // over black gives 128.
      for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(std::lround(rgb[i] * 255 * c.w + p[i] * (1 - c.w)));
      p[3] = 255;
    }
}

// The QR square as drawn: white 168 px, modules of 152/N px from 8 px in,
// dark exactly where the encoder's grid is; the frame's rectangles painted
// as pixels, with no margin beyond the square's own 8 px, read as the
// address by ZBar.
TEST(HaPhoneLink, TheQrSquareMatchesTheEncodersGridAndScans) {
  // The address has 38 bytes. Version 2 holds 26 bytes at level M and version 3 holds 42, so
  // version 3 is the smallest that fits, with a side of 17 + 4 * 3 = 29 modules.
  const std::string address = "http://192.168.1.20:40123/ABCDEFGHJKLM";
  const auto grid = qr_encode(address);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->size, 29) << "version 3 holds it at level M";
  constexpr int kSide = 400;
  test::ImGuiHeadless ui;
  ui.frame([&] {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({kSide, kSide});
    ImGui::Begin("qr", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_qr_square(address);
    ImGui::End();
  });
  ImVec2 origin;
  // Starts out all light, so a dark module that was never drawn shows up as a mismatch in the
  // final comparison.
  std::vector<std::vector<bool>> drawn(static_cast<std::size_t>(grid->size), std::vector<bool>(grid->size));
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSide) * kSide * 4, 0);
  int white = 0;
  for (const ImDrawList* dl : ui.draw_data()->CmdLists) {
    // Walks the raw vertices. A miss moves on by one vertex and a hit skips all four, so shapes
    // with any number of vertices may lie between the rectangles without upsetting the search.
    for (int i = 0; i + 3 < dl->VtxBuffer.Size; ++i) {
      const ImDrawVert& a = dl->VtxBuffer[i];
      const ImDrawVert& b = dl->VtxBuffer[i + 1];
      const ImDrawVert& c = dl->VtxBuffer[i + 2];
      const ImDrawVert& d = dl->VtxBuffer[i + 3];
      // A plain filled rectangle: four corners clockwise from the top left.
      const bool rect = b.pos.x == c.pos.x && b.pos.y == a.pos.y && d.pos.x == a.pos.x && d.pos.y == c.pos.y &&
                        a.col == b.col && b.col == c.col && c.col == d.col;
      if (!rect) continue;
      i += 3;
      // Painted in drawing order, so the dark modules land on top of the white square as they do
      // on screen.
      fill_rect(pixels, kSide, a.pos, c.pos, a.col);
      const ImVec2 size(c.pos.x - a.pos.x, c.pos.y - a.pos.y);
      // The white square must come before the modules, because their positions are measured from
      // its corner.
      if (a.col == IM_COL32_WHITE && size.x == kQrSide && size.y == kQrSide) {
        origin = a.pos;
        ++white;
      } else if (a.col == IM_COL32_BLACK) {
        const float cell = 152.0f / grid->size;
        // One rectangle per module: several dark modules merged into a wider bar would fail here.
        EXPECT_NEAR(size.x, cell, 0.01f);
        // Turns a position back into a module index. With 29 modules a cell is about 5.24 px, so a
        // left edge 18.48 px into the square gives (18.48 - 8) / 5.24, which rounds to 2.
        const int x = static_cast<int>(std::lround((a.pos.x - origin.x - 8.0f) / cell));
        const int y = static_cast<int>(std::lround((a.pos.y - origin.y - 8.0f) / cell));
        // Checked before the index is used; a rectangle outside the grid ends the test.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < grid->size && y < grid->size) << x << "," << y;
        drawn[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
      }
    }
  }
  // With no white square, or with two, the origin used above would mean nothing.
  ASSERT_EQ(white, 1);
  // Compares every module, so both a missing dark one and one too many are caught.
  for (int y = 0; y < grid->size; ++y)
    for (int x = 0; x < grid->size; ++x)
      EXPECT_EQ(drawn[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], grid->at(x, y)) << x << "," << y;
  EXPECT_EQ(test::scan_qr_codes(kSide, kSide, pixels), std::vector<std::string>{address});
}

}  // namespace
}  // namespace vtl
