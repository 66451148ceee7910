/*
 * Copies stream settings between the saved config and the page's form; numbers are clamped on the
 * way in and copied unchanged on the way back.
 */
#include "screen/screen_state.hpp"

#include <algorithm>

namespace vtl {

namespace {

std::uint32_t clamp_u32(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return std::clamp(v, lo, hi); }

}  // namespace

StreamForm stream_form_from(const StreamCfg& cfg) {
  StreamForm f;
  // Values outside a range move to its nearest end: a width of 100 becomes 320.
  f.width = clamp_u32(cfg.width, 320, 7680);
  f.height = clamp_u32(cfg.height, 200, 4320);
  f.fps = clamp_u32(cfg.fps, 1, 120);
  f.quality = static_cast<std::uint8_t>(std::clamp<unsigned>(cfg.quality, 1, 100));
  f.mode = cfg.mode;
  f.backend = cfg.backend;
  f.position = cfg.position;
  return f;
}

StreamCfg stream_cfg_from(const StreamForm& form) {
  StreamCfg c;
  c.width = form.width;
  c.height = form.height;
  c.fps = form.fps;
  c.quality = form.quality;
  c.mode = form.mode;
  c.backend = form.backend;
  c.position = form.position;
  return c;
}

}  // namespace vtl
