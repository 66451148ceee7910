#pragma once
// The computer's Bluetooth as the deck sees it: the poll rate, the edits an
// action makes before the computer confirms them, the action reply and the
// device glyph.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>
#include "api/records.hpp"
#include "i18n/tr.hpp"

namespace vtl {

// 1 s while an action is pending, 2 s while the adapter scans, else 4 s.
std::chrono::seconds bluetooth_poll_interval(bool action_pending, bool discovering);

// What `action` on `address` (empty for the adapter) will do, applied to the
// held status at once; the next status replaces it.
void apply_bluetooth_action_locally(BluetoothStatus& status, std::string_view action, std::string_view address);

// The action reply: its "message" text (else "done" in `lang`) and whether
// the computer goes on in the background ("started" only as a JSON bool).
std::pair<std::string, bool> bluetooth_action_reply(const nlohmann::json& reply, UiLang lang);

// The icon-font glyph of a device's icon name.
char32_t bluetooth_device_glyph(std::string_view icon);

}  // namespace vtl
