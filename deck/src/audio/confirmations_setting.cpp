/*
 * Draws one slider on the stored confirmation count and marks a save as due when it moves.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "audio/confirmations_setting.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "pages/page_kit.hpp"
#include "theme/widgets.hpp"

namespace vtl {

void draw_confirmations_setting(DeckApp& app, const Palette& p, Instant now) {
  const char* label = tr(app.lang, "подтверждений", "confirmations");
  std::uint32_t value = app.config.audio.confirmations;
  const bool changed =
      int_slider_row(Role("confirmations"), p, label, value, 0, static_cast<std::int32_t>(kConfirmationsMax)).changed;
  // Stands before the early return so the rect is noted each frame, and directly after the slider,
  // whose rect it reads.
  note_control(label, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  if (!changed) return;
  app.config.audio.confirmations = static_cast<std::uint8_t>(std::min(value, kConfirmationsMax));
  mark_save_due(app, now);
}

}  // namespace vtl
