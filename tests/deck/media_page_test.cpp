// The media page drawn headless: what it shows offline and online, and the
// controls that turn into media commands.
#include <gtest/gtest.h>

#include <functional>

#include "media/media_page.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

// Draws the media page in headless frames of a fixed size, then checks the texts drawn and the
// effects of its controls. MediaPage hands draw_media_page to the shared frame runner and opens
// the media page. A test fills f.app before drawing, since the texts come from that state. A tap
// shows up twice: as a local edit of the media state and as a recorded job.
class MediaPage : public test::PageFrames {
 public:
  MediaPage() : PageFrames(draw_media_page, ImVec2(1280, 1400)) { f.app.nav.page = Page::Media; }
};

TEST(MediaPageFrames, OfflineWithNothingKnown) {
  MediaPage page;
  page.frames(2);
  EXPECT_TRUE(page.shows("no computer"));
  EXPECT_TRUE(page.shows("start something on the PC"));
  EXPECT_TRUE(page.shows("default output"));
  EXPECT_TRUE(page.shows("0:00"));
  EXPECT_TRUE(page.shows("connect a computer on the computers page to control its player and sound."));
  EXPECT_FALSE(page.shows("players"));
}

TEST(MediaPageFrames, OnlineWithATrack) {
  MediaPage page;
  page.f.online();
  MediaState s;
  s.available = true;
  s.status = "Playing";
  s.player = "spotify";
  s.players = {"spotify", "vlc"};
  s.title = "Song Title";
  s.artist = "The Band";
  // 3725 s is 1 h, 2 min and 5 s, drawn as "1:02:05"; the position 59.6 rounds up to "1:00".
  s.length = 3725;
  s.position = 59.6;
  s.volume = 64;
  s.sink = "Speakers";
  s.sinks = {"Speakers", "HDMI"};
  // Longer than the page shows: the drawn text is cut and ends in "…".
  page.f.app.media.art_error = "обложка: not a PNG or JPEG picture";
  page.f.app.media.media = s;
  page.frames(2);
  for (const char* text : {"spotify", "playing", "Song Title", "The Band", "1:00", "1:02:05", "64%", "Speakers",
                           "players", "vlc", "обложка: not a PNG or JPEG…"})
    EXPECT_TRUE(page.shows(text)) << text;
  EXPECT_FALSE(page.shows("connect a computer on the computers page to control its player and sound."));

  for (const char* control : {"media-prev", "media-play-pause", "media-next", "media-stop", "media-mute"}) {
    page.tap(control);
  }
  ASSERT_EQ(page.f.jobs->count("media_control"), 5);
  EXPECT_EQ(page.f.app.media.media->status, "Stopped") << "play/pause, then stop, applied locally";
  EXPECT_TRUE(page.f.app.media.media->muted);

  page.tap("player:vlc");
  EXPECT_EQ(page.f.app.media.media->player, "vlc");
  // Choosing a player starts its own kind of job, so it does not add to the five media_control
  // jobs.
  EXPECT_EQ(page.f.jobs->count("media_select"), 1);
}

}  // namespace
}  // namespace vtl
