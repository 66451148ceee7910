/*
 * Checks the rules that turn raw notifications into what is shown: glyphs, pictures, merged
 * screenshot notices, history search and cap, and the motion of cards and popups. Picture tests
 * encode sample bytes with a local base64 helper and feed the text back through the rules. Motion
 * is a function of distance, width and elapsed seconds, so those tests pass times in and never
 * wait. Grouping and filtering return pointers into the caller's vector, which therefore has to
 * outlive the result.
 */
#include <gtest/gtest.h>

#include "notifications/notification_rules.hpp"
#include "support/picture_samples.hpp"

namespace vtl {
namespace {

// Standard alphabet with padding: each 3 bytes form a 24-bit number that is cut into four 6-bit
// digits, highest first.
std::string base64(std::string_view bytes) {
  static const char* kAbc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: 0xff would otherwise widen to -1 and set every higher
    // bit of the number.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAbc[(v >> s) & 63]);
  }
  // One byte left over gives two digits and "==", two bytes give three digits and a single "=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAbc[(v >> 18) & 63]);
    out.push_back(kAbc[(v >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAbc[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Notification note(std::uint64_t id, std::string app, std::string summary, std::string body = {},
                  std::string icon = {}) {
  Notification n;
  n.id = id;
  n.app = std::move(app);
  n.summary = std::move(summary);
  n.body = std::move(body);
  n.icon = std::move(icon);
  return n;
}

TEST(NotificationRules, GlyphFollowsTheFirstMatchingGroup) {
  struct Row {
    const char* name;
    const char* hint;
    char32_t glyph;
  };
  // Matching ignores case for KONSOLE, while the Cyrillic name and Firefox end on the same glyph
  // as a notice with no name at all.
  for (const Row& r : {Row{"Telegram Desktop", "", 0xF0D3}, Row{"Spectacle", "", 0xE412},
                       Row{"", "audio-volume-high", 0xE32D}, Row{"steam music", "", 0xE405},
                       Row{"ТЕРМИНАЛ", "", 0xE7F5}, Row{"KONSOLE", "", 0xE86F}, Row{"", "", 0xE7F5},
                       Row{"Firefox", "web-browser", 0xE7F5}, Row{"Upower", "", 0xE1A5}}) {
    EXPECT_EQ(app_glyph(r.name, r.hint), r.glyph) << r.name << " / " << r.hint;
  }
}

TEST(NotificationRules, LenientBase64) {
  // 28 bytes, so the encoded text ends in "==" and the padding path is covered too; the last two
  // bytes are not printable text.
  const std::string plain = "notification picture bytes\x01\xff";
  const std::string clean = base64(plain);
  std::string broken;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    broken += clean[i];
    if (i % 7 == 6) broken += "\r\n";
    // The '=' lands in the middle of the data, after digits 4, 15, 26 and 37, so padding has to be
    // skipped like whitespace and must not end the decoding.
    if (i % 11 == 3) broken += " \t=\f";
  }
  EXPECT_EQ(decode_lenient_base64(clean), plain);
  EXPECT_EQ(decode_lenient_base64(broken), plain);
  EXPECT_EQ(decode_lenient_base64(""), "");
  // Leftover bits that make no whole byte are dropped.
  EXPECT_EQ(decode_lenient_base64("QUJD" "Q"), "ABC");
  // Lenient covers whitespace and padding, not foreign characters: the URL-style '-' and '_',
  // punctuation and non-ASCII bytes fail the whole text.
  for (const char* bad : {"QU-D", "QU_D", "QUJD!", "QUJD\xd0\x90"}) EXPECT_FALSE(decode_lenient_base64(bad)) << bad;
}

TEST(NotificationRules, PicturesAreFittedAndOversizeIsRefusedBeforeDecoding) {
  struct Row {
    std::uint32_t w, h, fit_w, fit_h;
  };
  // The longer side is held to 192: 512x256 shrinks by 0.375 to 192x96, and smaller pictures are
  // not enlarged. 1000x1 would come out 0.192 high, so a side is kept at 1 or more.
  for (const Row& r : {Row{512, 256, 192, 96}, Row{100, 50, 100, 50}, Row{1000, 1, 192, 1}}) {
    auto img = notification_picture(base64(test::sample_png(r.w, r.h)));
    ASSERT_TRUE(img.ok()) << img.error();
    EXPECT_EQ(img->width, r.fit_w);
    EXPECT_EQ(img->height, r.fit_h);
  }
  EXPECT_TRUE(notification_picture(base64(test::sample_jpeg(300, 300))).ok());
  // A tiny file claiming a huge size never reaches the decoder.
  EXPECT_FALSE(notification_picture(base64(test::png_header_only(60000, 60000))).ok());
  EXPECT_FALSE(notification_picture(base64(test::png_header_only(8192, 8192))).ok());
  EXPECT_FALSE(notification_picture(base64("not a picture at all")).ok());
  EXPECT_FALSE(notification_picture("a-b_").ok());
}

TEST(NotificationRules, ScreenshotNoticesMergeOnlyWithEqualNeighbours) {
  // The key is app and summary in lower case, joined by '|'. Cyrillic is lowered as well.
  EXPECT_EQ(screenshot_notice_key(note(1, "Spectacle", "Screenshot Saved")), "spectacle|screenshot saved");
  EXPECT_EQ(screenshot_notice_key(note(1, "niri", "Снимок")), "niri|снимок");
  // Neither app nor summary names a screenshot tool here; the icon makes it qualify, yet stays out
  // of the key.
  EXPECT_EQ(screenshot_notice_key(note(1, "Portal", "Saved", "", "grim")), "portal|saved");
  EXPECT_FALSE(screenshot_notice_key(note(1, "Firefox", "Download done")));

  const Notification shot_a = note(5, "Spectacle", "Screenshot saved");
  // The copies differ in id alone, which shows that ids play no part in the comparison.
  Notification shot_b = shot_a, shot_c = shot_a;
  shot_b.id = 4;
  shot_c.id = 3;
  const std::vector<Notification> shots = {shot_a, shot_b, shot_c},
                                  split_shots = {shot_a, note(9, "Mail", "hello"), shot_b, shot_c},
                                  ordinary = {note(1, "Mail", "x"), note(2, "Mail", "x")};
  auto three = group_screenshot_notices(shots);
  ASSERT_EQ(three.size(), 1u);
  // The group points at the first entry of its run inside the vector, not at a copy.
  EXPECT_EQ(three[0].note, &shots[0]);
  EXPECT_EQ(three[0].count, 3u);

  auto split = group_screenshot_notices(split_shots);
  ASSERT_EQ(split.size(), 3u);
  EXPECT_EQ(split[0].count, 1u);
  EXPECT_EQ(split[1].count, 1u);
  // The mail ends the first run, so shot_a stays alone and the two shots behind it form a group of
  // their own.
  EXPECT_EQ(split[2].count, 2u);
  // Ordinary notices never merge, even when equal.
  EXPECT_EQ(group_screenshot_notices(ordinary).size(), 2u);
}

TEST(NotificationRules, HistoryFilterTrimsAndLowercases) {
  const std::vector<Notification> h = {note(3, "Почта", "Новое письмо"), note(1, "Steam", "Update ready"),
                                       note(2, "Chat", "hi", "Meeting at noon")};
  struct Row {
    const char* query;
    std::vector<std::uint64_t> ids;
  };
  for (const Row& r : {Row{"", {3, 1, 2}}, Row{"   ", {3, 1, 2}}, Row{"  UPDATE ", {1}}, Row{"ПИСЬМО", {3}},
                       Row{"noon", {2}}, Row{"zzz", {}}}) {
    std::vector<std::uint64_t> got;
    for (const Notification* n : filter_notification_history(h, r.query)) {
      // An address inside the vector's storage proves that no copy was made.
      EXPECT_TRUE(n >= h.data() && n < h.data() + h.size()) << "the history's own entries, not copies";
      got.push_back(n->id);
    }
    EXPECT_EQ(got, r.ids) << "'" << r.query << "'";
  }
}

TEST(NotificationRules, HistoryCapDropsLowestIds) {
  std::vector<Notification> h;
  for (std::uint64_t id : {7, 2, 9, 2, 5, 1}) h.push_back(note(id, "a", "b"));
  // The three highest ids survive in their original order: 7, 9, 5. Both entries with id 2 go,
  // along with 1.
  cap_notification_history(h, 3);
  std::vector<std::uint64_t> ids;
  for (const auto& n : h) ids.push_back(n.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{7, 9, 5}));
  // A history already at the cap is left as it is.
  cap_notification_history(h, 3);
  EXPECT_EQ(h.size(), 3u);
}

TEST(NotificationRules, SwipeLockAndRelease) {
  struct Row {
    float dx, dy;
    SwipeStep step;
  };
  // 12 px sideways is still too little to decide. At 13 by 12 the drag is not clearly horizontal
  // yet, and an exact tie of 13 by 13 is released as vertical.
  for (const Row& r : {Row{30, 10, SwipeStep::Lock}, Row{-30, 10, SwipeStep::Lock}, Row{13, 12, SwipeStep::Undecided},
                       Row{13, 13, SwipeStep::Release}, Row{5, -20, SwipeStep::Release}, Row{12, 0, SwipeStep::Undecided}}) {
    EXPECT_EQ(classify_card_drag(r.dx, r.dy), r.step) << r.dx << "," << r.dy;
  }
}

TEST(NotificationRules, FlingDirectionThresholds) {
  struct Row {
    float dx;
    double secs;
    float width;
    int dir;
  };
  // Distance or speed can trigger a fling: 60 px in 0.3 s is 200 px/s and flies, in 0.33 s it is
  // about 182 px/s and does not. The needed distance is no fixed share of the width: 72 of 200 px,
  // but 260 of 1000. Speed alone is not enough either, as 56 px at 560 px/s stays.
  for (const Row& r : {Row{150, 1.0, 600, 0}, Row{190, 1.0, 600, 1}, Row{60, 0.3, 600, 1}, Row{60, 0.33, 600, 0},
                       Row{-100, 1.0, 200, -1}, Row{71, 1.0, 200, 0}, Row{72, 1.0, 200, 1}, Row{259, 1.0, 1000, 0},
                       Row{260, 1.0, 1000, 1}, Row{-56, 0.1, 600, 0}, Row{0, 1.0, 0, 0}}) {
    EXPECT_EQ(card_fling_direction(r.dx, r.secs, r.width), r.dir) << r.dx << " " << r.secs << " " << r.width;
  }
}

TEST(NotificationRules, SlotMotion) {
  EXPECT_FLOAT_EQ(dragged_slot_motion(100, 200).opacity, 0.725f);
  // Far past the card's own width the opacity stops at a floor of 0.2.
  EXPECT_FLOAT_EQ(dragged_slot_motion(-1000, 200).opacity, 0.2f);
  EXPECT_FLOAT_EQ(dragged_slot_motion(-40, 200).offset, -40);
  // Spring back from 150 px.
  EXPECT_FLOAT_EQ(flyout_slot_motion(0, 150, 600, 0).offset, 150);
  // After 0.08 s a quarter of the way back is done: 150 - 37.5 = 112.5.
  EXPECT_FLOAT_EQ(flyout_slot_motion(0, 150, 600, 0.08).offset, 112.5f);
  EXPECT_FLOAT_EQ(flyout_slot_motion(0, 150, 600, 0.08).opacity, 1);
  EXPECT_FLOAT_EQ(flyout_slot_motion(0, 150, 600, 1).offset, 0);
  // Fly-out to the right end (w + 24) and to the left.
  EXPECT_FLOAT_EQ(flyout_slot_motion(1, 190, 600, 0.16).offset, 624);
  // Halfway through the 0.16 s flight a quarter of the 434 px is covered, giving 298.5, while the
  // opacity is already at one half.
  EXPECT_FLOAT_EQ(flyout_slot_motion(1, 190, 600, 0.08).offset, (624 - 190) * 0.25f + 190);
  EXPECT_FLOAT_EQ(flyout_slot_motion(1, 190, 600, 0.08).opacity, 0.5f);
  EXPECT_FLOAT_EQ(flyout_slot_motion(-1, -100, 200, 0.5).offset, -224);
  EXPECT_FLOAT_EQ(flyout_slot_motion(-1, -100, 200, 0.5).opacity, 0);
}

TEST(NotificationRules, PopupFadesSlidesAndStacks) {
  struct Row {
    double age;
    float opacity;
  };
  // Fully visible from 0.22 s to 5.0 s, then gone within 0.4 s, so 5.2 s is the halfway point.
  for (const Row& r : {Row{0, 0}, Row{0.03, 0.3553f}, Row{0.22, 1}, Row{2, 1}, Row{5.0, 1}, Row{5.2, 0.5f},
                       Row{5.4, 0}}) {
    EXPECT_NEAR(popup_look(r.age).opacity, r.opacity, 0.002) << r.age;
  }
  EXPECT_FLOAT_EQ(popup_look(0).y_offset, -14);
  EXPECT_FLOAT_EQ(popup_look(1).y_offset, 0);
  for (std::size_t i : {0u, 1u, 2u}) {
    // Popups sit 108 px apart and the flag moves the whole stack down by 12: the second one starts
    // at 172 or 184.
    EXPECT_FLOAT_EQ(popup_top(i, false), 64 + 108.0f * i);
    EXPECT_FLOAT_EQ(popup_top(i, true), 76 + 108.0f * i);
  }
}

}  // namespace
}  // namespace vtl
