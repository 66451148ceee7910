/*
 * Checks the rules that tell input devices apart by uevent text, name, ids, key codes and axis
 * codes, along with the label and status texts shown for them.
 */
#include <gtest/gtest.h>

#include "input/device_rules.hpp"

using namespace vtl;

// Vendor and product are read as hex in either letter case, with leading zeros or a plus sign
// allowed, and both must match. The line must start with HID_ID=, and a line for another device
// does not end the search.
TEST(DeviceRules, DeckControllerFoundByItsHidId) {
  struct Case {
    const char* uevent;
    bool deck;
  } cases[] = {
      {"DRIVER=hid-steam\nHID_ID=0003:000028DE:00001205\nHID_NAME=Valve\n", true},
      {"HID_ID=0003:28de:1205\r\n", true},
      {"HID_ID=0003:+28DE:+1205:extra\n", true},
      {"HID_ID=0003:000028DE:000011FF\nHID_ID=0003:28DE:1205\n", true},  // the first line that matches
      {"HID_ID=0003:28DE\n", false},
      {"HID_ID=0003:28DG:1205\n", false},
      {"HID_ID=0003:28DE:\n", false},
      {"XHID_ID=0003:28DE:1205\n", false},
      {"HID_ID=0003:128DE0000:1205\n", false},  // more than 32 bits
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(uevent_is_deck_controller(c.uevent), c.deck) << c.uevent;
}

TEST(DeviceRules, DeviceTests) {
  const DeviceInfo deck{"Steam Deck", 0x28DE, 0x1205, {304, 305}, {0, 1, 18}};
  const DeviceInfo screen{"FTS3528", 0, 0, {330}, {0, 1}};
  const DeviceInfo gyro_pad{"Gyro Pad", 0, 0, {316}, {}};
  EXPECT_TRUE(is_deck_gamepad(deck));
  EXPECT_FALSE(is_deck_gamepad(gyro_pad));
  EXPECT_TRUE(is_touch_capable(screen));
  // Key 330 with axis 1 alone is not enough, while the next row passes on axis 53 without any key.
  EXPECT_FALSE(is_touch_capable(DeviceInfo{"", 0, 0, {330}, {1}}));
  EXPECT_TRUE(is_touch_capable(DeviceInfo{"", 0, 0, {}, {53}}));
  EXPECT_TRUE(has_motion_name(DeviceInfo{"Steam Deck ACCEL", 0, 0, {}, {}}));
  EXPECT_TRUE(has_gamepad_buttons(gyro_pad));
  EXPECT_TRUE(is_steam_virtual_pad(DeviceInfo{"", 0x28DE, 0x11FF, {}, {}}));
  EXPECT_EQ(device_label("", "/dev/input/event5"), "input \u00b7 /dev/input/event5");
}

TEST(DeviceRules, StatusTextsInEveryLanguage) {
  EXPECT_EQ(input_status_text(UiLang::English, "no-devices"), "no readable input devices. add the user to the input group.");
  EXPECT_EQ(input_status_text(UiLang::Ukrainian, "linux-only"), "зчитування контролера steam deck доступне лише в linux");
  EXPECT_EQ(input_status_text(UiLang::Russian, "deck-hidraw").rfind("тачпады недоступны", 0), 0u);
  // A text that is not a known status id, such as a system error, is returned unchanged in each
  // language.
  for (UiLang lang : {UiLang::Russian, UiLang::English, UiLang::Ukrainian}) {
    EXPECT_EQ(input_status_text(lang, "/dev/hidraw2: Permission denied"), "/dev/hidraw2: Permission denied");
    EXPECT_EQ(input_status_text(lang, ""), "");
  }
}
