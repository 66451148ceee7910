#pragma once
// The texts lists show for actions, gestures and triggers, and the
// language-free gesture id that bind matching compares.
#include <string>

#include "binds/bind.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// One line in the interface language; ha and http labels are not translated.
std::string action_label(const Action& action, UiLang lang);

// "3f-swipe-right", "1f-tap@right:tl": kind, then the pad, then the zone code.
std::string gesture_id(const GestureSpec& spec);

std::string zone_label(const PadZone& zone, UiLang lang);
std::string gesture_kind_name(GestureKind kind, UiLang lang);
// "2 fingers: swipe up · right pad · top left".
std::string gesture_label(const GestureSpec& spec, UiLang lang);
std::string trigger_label(const Trigger& trigger, UiLang lang);

}  // namespace vtl
