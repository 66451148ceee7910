// The window loop's pace as plain decisions over a manual clock: no frame
// sooner than one refresh after the last one started, input drawn at once
// after an idle spell, and the frames' own longer delays kept.
#include <gtest/gtest.h>

#include "app/frame_pace.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

double in_ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(FramePace, RefreshPeriodFromTheDisplayOr60Hz) {
  EXPECT_NEAR(in_ms(refresh_period(60)), 16.667, 0.01);
  EXPECT_NEAR(in_ms(refresh_period(144)), 6.944, 0.01);
  EXPECT_EQ(refresh_period(0), refresh_period(60));
  EXPECT_EQ(refresh_period(-1), refresh_period(60));
}

// The loop as the window runs it: wait until due, the frame takes `work`,
// then asks for its next one.
struct Loop {
  test::ManualClock clock;
  FramePace pace{refresh_period(60), clock.now() - refresh_period(60), clock.now()};
  int frames = 0;
  void frame(Clock::duration work, int asked_ms, bool soon = false) {
    const Instant due = next_frame_at(pace, soon);
    if (due > clock.now()) clock.advance(due - clock.now());
    pace.last_start = clock.now();
    clock.advance(work);
    frame_asked(pace, clock.now(), asked_ms);
    ++frames;
  }
};

TEST(FramePace, RepaintsAskedAtOnceComeOncePerRefresh) {
  for (const auto work : {0ms, 2ms, 15ms}) {
    Loop loop;
    const Instant start = loop.clock.now();
    // Frames that start within one second.
    while (next_frame_at(loop.pace, false) < start + 1s) loop.frame(work, 0);
    EXPECT_LE(loop.frames, 61) << "work " << work.count() << " ms";
    EXPECT_GE(loop.frames, 59) << "work " << work.count() << " ms";
  }
  // A frame slower than a refresh is followed at once.
  Loop slow;
  slow.frame(40ms, 0);
  const Instant end = slow.clock.now();
  EXPECT_EQ(next_frame_at(slow.pace, false), end);
}

TEST(FramePace, InputIsDrawnAtOnceAfterIdleAndAtTheNextRefreshOtherwise) {
  Loop loop;
  loop.frame(2ms, 350);
  const Instant started = loop.pace.last_start;
  // A tap 5 ms after the frame began waits for the refresh, not for 350 ms.
  loop.clock.advance(3ms);
  EXPECT_EQ(next_frame_at(loop.pace, true), started + refresh_period(60));
  // A tap after an idle second is drawn at once.
  loop.clock.advance(1s);
  EXPECT_LE(next_frame_at(loop.pace, true), loop.clock.now());
  EXPECT_EQ(ms_until(next_frame_at(loop.pace, true), loop.clock.now()), 0);
}

TEST(FramePace, LongerDelaysOfTheFrameStay) {
  struct Case {
    const char* what;
    int asked_ms;
    Clock::duration after_end;  // from the frame's end to the next start
  };
  const Case cases[] = {
      {"idle desktop", 350, 350ms}, {"timer running", 100, 100ms}, {"moving clock face", 40, 40ms},
      {"screen stream", 24, 24ms},  {"nothing asked", 1 << 30, std::chrono::milliseconds(1 << 30)},
  };
  for (const Case& c : cases) {
    Loop loop;
    loop.frame(3ms, c.asked_ms);
    EXPECT_EQ(next_frame_at(loop.pace, false) - loop.clock.now(), c.after_end) << c.what;
  }
  // Shorter than a refresh (the visualizer at 60 fps asks 16 ms): the refresh.
  Loop viz;
  viz.frame(0ms, 16);
  EXPECT_EQ(next_frame_at(viz.pace, false), viz.pace.last_start + refresh_period(60));
}

TEST(FramePace, WaitsAreWholeMillisecondsRoundedUp) {
  const Instant t = test::ManualClock().now();
  EXPECT_EQ(ms_until(t, t), 0);
  EXPECT_EQ(ms_until(t - 5ms, t), 0);
  EXPECT_EQ(ms_until(t + 200us, t), 1);
  EXPECT_EQ(ms_until(t + 16667us, t), 17);
  EXPECT_EQ(ms_until(t + 350ms, t), 350);
}

TEST(FramePace, BackgroundResultsWakeTheLoopOnlyWhileSomeoneIsUsingIt) {
  const Instant input = test::ManualClock().now();
  struct Case {
    Clock::duration since_input;
    bool wakes;
  } cases[] = {{0ms, true}, {1999ms, true}, {2s, false}, {10s, false}, {-5ms, true}};
  for (const Case& c : cases)
    EXPECT_EQ(result_wakes_at_once(input, input + c.since_input), c.wakes)
        << std::chrono::duration_cast<std::chrono::milliseconds>(c.since_input).count() << " ms";
}

}  // namespace
}  // namespace vtl
