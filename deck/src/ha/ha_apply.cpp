#include "ha/ha.hpp"

#include <memory>

#include "app/deck_app.hpp"
#include "app/heap.hpp"
#include "app/jobs.hpp"
#include "app/toast.hpp"
#include "link/link.hpp"

namespace vtl {

namespace {

// Without a thread to be had it is freed here after all.
void release_off_ui_thread(HaEntityList::Taken list) {
  if (list.items.empty() && !list.index) return;
  auto doomed = std::make_shared<HaEntityList::Taken>(std::move(list));
  // Freed chunks wait in the heap's bins to be merged; merging them here,
  // not in the UI thread's next large allocation, keeps that frame short.
  spawn_job([doomed]() mutable {
    doomed.reset();
    give_back_free_heap();
  });
}

// A save reply counts for the computer it came from, and only the newest
// save of a list may replace it; a name still being typed (not saved yet)
// is not overwritten.
template <class T, class List>
void apply_list_reply(DeckApp& app, Result<std::vector<T>>& result, const std::optional<JobOrigin>& origin,
                      std::uint64_t seq, std::uint64_t newest_seq, List& list,
                      std::optional<std::uint64_t>& from_computer, bool name_unsaved, Instant now) {
  if (!result) return show_toast_text(app, result.error(), ToastKind::Error, now);
  if (origin && !is_current_origin(app, *origin)) return;
  if (seq != newest_seq) return;
  if (!name_unsaved) list = std::move(result).value();
  from_computer = app.link.generation;
}

}  // namespace

void apply_ha_msg(DeckApp& app, JobMsg::HaStates& m, Instant now) {
  HaState& ha = app.ha;
  ha.in_flight = false;
  if (m.origin && !is_current_origin(app, *m.origin)) return;
  if (m.source != ha.source) return;  // asked of a source that has been replaced
  if (!m.result) {
    // The data stays, but the page must not call a server that stopped
    // answering connected.
    ha.states_error = m.result.error();
    ha.connected = false;
    return;
  }
  vtl::HaStates& s = m.result.value();
  ha.loaded = true;
  ha.connected = s.connected;
  ha.age_ms = s.age_ms;
  ha.text = s.error;
  ha.states_error.clear();
  if (!(s.entities.empty() && s.fetched_ms == 0)) {
    // The previous list is freed off the UI thread: thousands of
    // attribute trees take milliseconds.
    release_off_ui_thread(ha.entities.take());
    ha.entities.assign(std::move(s.entities), std::move(m.index));
    ha.areas = std::move(s.areas);
    ha.views = std::move(s.views);
    // A name being typed stays until its own save sends it.
    if (!ha.categories_edited_at) ha.categories = std::move(s.categories);
    if (!ha.presets_edited_at) ha.presets = std::move(s.presets);
    ha.requested_at = now;
    // Lists from the computer may be saved back to it; an own server's
    // reply carries none.
    if (m.origin) {
      ha.categories_from_computer = app.link.generation;
      ha.presets_from_computer = app.link.generation;
    } else {
      ha.categories_from_computer.reset();
      ha.presets_from_computer.reset();
    }
  }
  expire_pending_ha_states(ha.pending.states, ha.entities, now);
  expire_pending_ha_brightness(ha.pending.brightness, ha.entities, now);
  expire_pending_ha_colours(ha.pending.colours, now);
  expire_pending_ha_levels(ha.pending.levels, ha.entities, now);
  overlay_pending_colours(ha.entities.edit_keeping_facts(), ha.pending.colours);
}

void apply_ha_msg(DeckApp& app, JobMsg::HaCall& m, Instant now) {
  if (m.result.end() == HaCallEnd::Refused) drop_pending_of_call(app.ha.pending, m.call);
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  bring_status_poll_forward(app, now);
}

void apply_ha_msg(DeckApp& app, JobMsg::HaCategories& m, Instant now) {
  apply_list_reply(app, m.result, m.origin, m.seq, app.ha.categories_save_seq, app.ha.categories,
                   app.ha.categories_from_computer, app.ha.categories_edited_at.has_value(), now);
}

void apply_ha_msg(DeckApp& app, JobMsg::HaPresets& m, Instant now) {
  apply_list_reply(app, m.result, m.origin, m.seq, app.ha.presets_save_seq, app.ha.presets,
                   app.ha.presets_from_computer, app.ha.presets_edited_at.has_value(), now);
}

}  // namespace vtl
