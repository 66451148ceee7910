// The deck's screen and sound sent to the computer: pacing, the picture's
// conversion, the error words, and the sound capture with a fake parec and
// the fake daemon.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <thread>

#include "audio/deck_sound_share.hpp"
#include "screen/screen_model.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_programs.hpp"

using namespace vtl;
using namespace vtl::test;
using namespace std::chrono_literals;

namespace {

// The interval is whole milliseconds with the fraction dropped: 1000/30 gives 33 and 1000/60 gives
// 16. A rate of 0 has to give one second instead of dividing by zero, and 500 gets the same 16 ms
// as 60, so a huge request cannot turn into a busy loop.
TEST(DeckShare, IntervalAndQualityLimits) {
  struct Interval {
    std::uint32_t fps;
    std::chrono::milliseconds ms;
  } intervals[] = {{0, 1000ms}, {1, 1000ms}, {30, 33ms}, {60, 16ms}, {500, 16ms}};
  for (const auto& c : intervals) EXPECT_EQ(share_interval(c.fps), c.ms) << c.fps;
  // Qualities outside the limits are moved to the nearest one, 10 up to 30 and 100 down to 95,
  // while 62 passes unchanged.
  struct Quality {
    std::uint8_t in;
    int out;
  } qualities[] = {{10, 30}, {62, 62}, {100, 95}};
  for (const auto& c : qualities) EXPECT_EQ(share_quality(c.in), c.out) << int(c.in);
}

TEST(DeckShare, PictureLaidOverBlackBeforeEncoding) {
  // Two pixels of one colour, the first opaque and the second at alpha 128. The result holds three
  // bytes per pixel with no alpha: the opaque pixel keeps 200, 100, 50 and the other is scaled in
  // whole numbers to 100, 50, 25.
  RgbaImage img{2, 1, {200, 100, 50, 255, 200, 100, 50, 128}};
  const std::string rgb = rgba_over_black(img);
  const std::vector<unsigned char> got(rgb.begin(), rgb.end());
  EXPECT_EQ(got, (std::vector<unsigned char>{200, 100, 50, 200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255}));

  // A see-through picture arrives black, not in its stored colour.
  RgbaImage clear{32, 20, std::vector<std::uint8_t>(32 * 20 * 4, 0)};
  for (std::size_t i = 0; i < clear.pixels.size(); i += 4) clear.pixels[i] = 255;  // red, alpha 0
  auto jpeg = deck_frame_jpeg(clear, 62);
  ASSERT_TRUE(jpeg) << jpeg.error();
  auto back = decode_jpeg_rgba(*jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 32u);
  EXPECT_EQ(back->height, 20u);
  // JPEG is lossy, so the red byte is only required to be near zero. Had the alpha been ignored,
  // it would come back near 255.
  EXPECT_LT(back->pixels[0], 16) << "red over black with alpha 0 is black";
}

TEST(DeckShare, PicturesTooSmallAreNotSent) {
  struct Case {
    std::uint32_t w, h;
    bool sent;
  } cases[] = {{3, 800, false}, {800, 3, false}, {1, 1, false}, {0, 0, false}, {4, 4, true}};
  // Both sides must reach the minimum: 3 is refused however long the other side is, and 4 by 4 is
  // enough. The buffer matches the size in each row, so only the dimensions decide.
  for (const Case& c : cases) {
    RgbaImage img{c.w, c.h, std::vector<std::uint8_t>(std::size_t{c.w} * c.h * 4, 255)};
    auto jpeg = deck_frame_jpeg(img, 62);
    EXPECT_EQ(jpeg.ok(), c.sent) << c.w << "x" << c.h;
    if (!jpeg) {
      EXPECT_EQ(jpeg.error(), "не удалось снять кадр");
    }
  }
  // 8 by 8 pixels need 256 bytes and only 10 are there. An encoder trusting the size would read
  // past the end of the vector.
  RgbaImage short_pixels{8, 8, std::vector<std::uint8_t>(10, 255)};
  EXPECT_FALSE(deck_frame_jpeg(short_pixels, 62)) << "fewer bytes than the size says";
}

TEST(DeckShare, ErrorWords) {
  // The computer not answering is told by libcurl's result code, never by
  // words: a daemon message that happens to hold them is shown as it is.
  struct Case {
    // The fields are the message, the HTTP status and the curl code. Rows that leave out the curl
    // code take the general "sharing failed" wording, and the "(HTTP 500)" ending appears only
    // where a status is given.
    DaemonError error;
    const char* shown;
  } cases[] = {
      {{"Failed to connect to 10.0.0.2 port 47830", 0, CURLE_COULDNT_CONNECT}, "the computer is not answering"},
      {{"Could not resolve host: desk", 0, CURLE_COULDNT_RESOLVE_HOST}, "the computer is not answering"},
      {{"Operation timed out after 12000 milliseconds", 0, CURLE_OPERATION_TIMEDOUT},
       "the computer is not answering"},
      {{"Recv failure: Connection reset by peer", 0, CURLE_RECV_ERROR}, "the computer is not answering"},
      {{"Internal Error", 500}, "sharing failed: Internal Error (HTTP 500)"},
      {{"display connector refused the frame", 500},
       "sharing failed: display connector refused the frame (HTTP 500)"},
      {{"не удалось снять кадр"}, "sharing failed: не удалось снять кадр"},
  };
  for (const Case& c : cases) EXPECT_EQ(sharing_error_text(UiLang::English, c.error), c.shown) << c.error.message;
  EXPECT_EQ(sharing_error_text(UiLang::Russian, DaemonError{"bad"}), "трансляция не идёт: bad");
}

// ---- the sound capture ------------------------------------------------------------

// What the fake parec writes: three blocks and 100 bytes more, then it waits.
std::string parec_output() {
  // This must stay byte for byte what kParecBody prints: the same 17-byte line over and over, cut
  // in the middle of a line at the end.
  std::string out;
  while (out.size() < 3 * kDeckSoundBlock + 100) out += "0123456789abcdef\n";
  out.resize(3 * kDeckSoundBlock + 100);
  return out;
}
// The 57700 is 3 * 19200 + 100, written out by hand, so it has to follow any change of
// kDeckSoundBlock. The closing sleep keeps the pipe open, so the reader sees no end of file, and
// exec gives it the shell's own pid, so a signal to that pid ends it.
const char* kParecBody = "/usr/bin/yes 0123456789abcdef | /usr/bin/head -c 57700; exec /bin/sleep 60";

// Signal 0 sends nothing and only asks whether the pid exists. A killed child that nobody has
// waited for still exists as a zombie, so ESRCH proves it was collected too.
bool reaped(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::vector<RecordedRequest> audio_posts(const FakeDaemon& d) {
  std::vector<RecordedRequest> out;
  for (auto& r : d.requests())
    if (r.path == "/api/v1/deck/audio") out.push_back(r);
  return out;
}

// Waits until `n` posts arrived, then a little longer to see that no more come.
std::vector<RecordedRequest> settle_posts(const FakeDaemon& d, std::size_t n) {
  // The deadline only keeps a broken sender from hanging the test. On timeout the posts so far are
  // returned, and the caller's check of the count fails.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (audio_posts(d).size() < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(300ms);
  return audio_posts(d);
}

// Sharing is asked for from the start and the first host points at the fake daemon, so a test only
// adds its parec and calls keep_deck_sound_share. A test of the "off" cases has to clear a flag
// itself.
struct SoundFixture : AppFixture {
  FakeDaemon daemon;
  FakePrograms programs;
  SoundFixture() {
    app.config.hosts[0].url = daemon.base();
    app.share.deck_wanted = true;
  }
};

TEST(DeckSound, ParecBlocksArePostedAsTheyCome) {
  SoundFixture f;
  f.programs.add("parec", kParecBody, false);
  keep_deck_sound_share(f.app);
  ASSERT_TRUE(f.app.sound.share_sound) << f.app.sound.share_sound_error;
  EXPECT_TRUE(f.app.sound.share_sound_error.empty());

  const auto posts = settle_posts(f.daemon, 3);
  ASSERT_EQ(posts.size(), 3u) << "the last 100 bytes are not a whole block";
  std::string sent;
  for (const auto& r : posts) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.query, "rate=48000&channels=2");
    EXPECT_EQ(r.header("content-type"), "application/octet-stream");
    EXPECT_EQ(r.header("authorization"), "Bearer " + f.app.config.hosts[0].token);
    EXPECT_EQ(r.body.size(), kDeckSoundBlock);
    // The order of arrival matters here. 19200 is not a multiple of the 17-byte line, so the
    // blocks start at offsets 0, 7 and 14 within it, and a lost or swapped block breaks the
    // comparison.
    sent += r.body;
  }
  EXPECT_EQ(sent, parec_output().substr(0, 3 * kDeckSoundBlock));

  const auto calls = f.programs.calls("parec");
  ASSERT_EQ(calls.size(), 1u);
  // The rate and channel count must agree with the query checked above, since the body is raw
  // samples with no header. At 48000 frames of 4 bytes a second, one 19200-byte block is 100 ms of
  // sound.
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"--device=@DEFAULT_MONITOR@", "--format=s16le", "--rate=48000",
                                                     "--channels=2", "--latency-msec=40", "--raw"}));

  keep_deck_sound_share(f.app);
  EXPECT_EQ(f.programs.calls("parec").size(), 1u) << "an existing capture is not restarted";

  // The computer stops asking: parec is killed and reaped.
  const pid_t pid = f.app.sound.share_sound->pid();
  // The pid had to be read before this point, because the next call empties share_sound.
  f.app.share.deck_wanted = false;
  keep_deck_sound_share(f.app);
  EXPECT_FALSE(f.app.sound.share_sound);
  // There is no waiting here, so the stop must have killed and collected the child before
  // keep_deck_sound_share returned.
  EXPECT_TRUE(reaped(pid));
}

TEST(DeckSound, ThreeFailedPostsInARowEndTheSender) {
  SoundFixture f;
  f.daemon.reply_json("POST", "/api/v1/deck/audio", R"({"error":"busy"})", 500);
  // Five whole blocks on offer; only three are tried.
  f.programs.add("parec", "/usr/bin/head -c 96000 /dev/zero; exec /bin/sleep 60", false);
  keep_deck_sound_share(f.app);
  ASSERT_TRUE(f.app.sound.share_sound);
  // The fourth and fifth blocks are already available, so a sender that went on would show itself
  // during the extra wait in settle_posts.
  EXPECT_EQ(settle_posts(f.daemon, 3).size(), 3u);
  EXPECT_TRUE(f.app.sound.share_sound) << "the capture stays until sharing turns off";
}

TEST(DeckSound, StartsOnlyWhenEverythingAllowsIt) {
  // Each row switches off exactly one of the three conditions and leaves the other two on, so
  // every flag is shown to block the start by itself.
  struct Case {
    bool mirror_deck, mirror_sound, want;
  } cases[] = {{true, false, true}, {false, true, true}, {true, true, false}};
  for (const Case& c : cases) {
    // A new fixture per row keeps the list of parec calls and the sound state from carrying over.
    SoundFixture f;
    f.programs.add("parec", kParecBody, false);
    f.app.config.mirror_deck = c.mirror_deck;
    f.app.config.mirror_sound = c.mirror_sound;
    f.app.share.deck_wanted = c.want;
    keep_deck_sound_share(f.app);
    EXPECT_FALSE(f.app.sound.share_sound);
    EXPECT_TRUE(f.programs.calls("parec").empty());
  }
}

TEST(DeckSound, MissingParecIsWordedAndKept) {
  SoundFixture f;
  // With this path mode the lookup must find no parec, even on a machine that has one installed.
  FakePrograms only(FakePrograms::PathMode::Only);
  // The call is repeated as it would be frame after frame: each failed start must leave exactly
  // the same text, neither cleared nor added to.
  for (int frame = 0; frame < 3; ++frame) {
    keep_deck_sound_share(f.app);
    EXPECT_FALSE(f.app.sound.share_sound);
    EXPECT_EQ(f.app.sound.share_sound_error, "на деке нет parec (нужен pipewire-pulse или pulseaudio-utils)");
  }
  f.app.config.mirror_sound = false;
  keep_deck_sound_share(f.app);
  EXPECT_FALSE(f.app.sound.share_sound_error.empty()) << "the text stays until a start succeeds";
}

}  // namespace
