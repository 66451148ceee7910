#include "app/present/presenter.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vtl {

namespace {

// Redrawing more than this share of the window costs about what drawing it
// whole does.
constexpr float kMostDamage = 0.5f;

// A digest of what a frame would draw. An idle frame that would draw the
// same picture as the one on screen is not drawn again: under software GL
// the drawing, not the frame's logic, is what costs. The digests of its
// lists go to `lists`, for finding what changed.
std::uint64_t draw_digest(const ImDrawData& dd, const TextureGeneration& generation,
                          std::vector<std::uint64_t>& lists) {
  ByteDigest d;
  lists.clear();
  d.mix(dd.DisplaySize);
  d.mix(dd.FramebufferScale);
  for (int n = 0; n < dd.CmdListsCount; ++n) {
    lists.push_back(list_digest(*dd.CmdLists[n], generation));
    d.mix(lists.back());
  }
  return d.h;
}

// Draws the frame into the bound framebuffer; with `area` only those pixels
// are cleared and drawn, every clip narrowed to exactly them, and the rest
// of the picture there stands.
void draw(ImDrawData& dd, const std::optional<PixelArea>& area, int w, int h) {
  glViewport(0, 0, w, h);
  if (area) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(area->x0, area->y0, std::max(0, area->x1 - area->x0), std::max(0, area->y1 - area->y0));
    clip_draw_data(dd, *area);
  }
  glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  ImGui_ImplOpenGL3_RenderDrawData(&dd);
}

// A context made current on a window for the first time has its viewport
// set to the size the driver gave the window's buffers then.
std::pair<int, int> first_viewport() {
  GLint v[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[2], v[3]};
}

}  // namespace

Presenter::Presenter(SDL_Window* window, TextureGeneration generation)
    : window_(window),
      generation_(std::move(generation)),
      glx_(GlxWindow::of_current_context()),
      way_(choose_present_way(std::getenv("VTL_WHOLE_REDRAW") != nullptr, std::getenv("VTL_KEPT_FRAME") != nullptr,
                              glx_.has_value())),
      taken_(first_viewport()) {}

// A frame's way to the window, in order.
void Presenter::present(ImDrawData& dd, bool wanted, const DrawnFn& drawn) {
  const std::uint64_t digest = draw_digest(dd, generation_, list_digests_);
  if (!whole_due_ && !wanted && digest == shown_digest_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // The renderer finishes the frame before this one is queued behind it.
  fence_.wait();
  see_back_buffer(w, h);
  const bool resizing = take_up_size(w, h);
  FrameShapes shapes = frame_shapes(dd, generation_, &shown_shapes_, &list_digests_);
  const PixelGrid grid = pixel_grid(dd);
  std::optional<PixelArea> area;
  if (!resizing && may_draw_in_part(grid)) area = changed_pixels(shapes, grid, w, h);
  const bool kept = bind_kept_frame(area, w, h);
  draw(dd, area, w, h);
  if (kept) kept_frame_.show();
  if (drawn) drawn(w, h);
  show(area, w, h);
  fence_.place();
  presented_ = true;
  shown_digest_ = digest;
  shown_shapes_ = std::move(shapes);
  shown_grid_ = grid;
  whole_due_ = settling_;
}

// Where the back buffer lost its pixels since the last present, the
// picture is kept offscreen from now on.
void Presenter::see_back_buffer(int w, int h) {
  if (const std::optional<bool> kept = back_check_.before_draw(w, h); kept && !*kept) {
    way_ = PresentWay::kept_frame;
    settling_ = false;
  }
}

bool Presenter::may_draw_in_part(const PixelGrid& grid) const {
  const bool keeps_picture =
      way_ == PresentWay::kept_frame || (way_ == PresentWay::copy_sub_buffer && back_check_.kept());
  // Another size, zoom or origin puts every shape on other pixels.
  return keeps_picture && presented_ && !whole_due_ && grid == shown_grid_;
}

// The driver gives the window's buffers a size when the context is first
// made current on it and takes up another only at a swap, which never comes
// on this way; it places a copied rectangle by the rows it counts from the
// bottom of the size it has. A frame of another size then lands as many rows
// lower as the window lost, or higher, and all frames after it, until a
// swap: so it goes when a window manager maximizes the window after the
// context was made, or resizes it later. So before a frame whose size is
// not the driver's, and after the window changed, a swap comes first (it
// shows the back buffer, which holds the picture the window shows); the
// driver takes up the window's size then, the frame is drawn whole into the
// buffer it gives, and whether that buffer keeps its pixels is seen again.
// True when the frame must be whole for it.
bool Presenter::take_up_size(int w, int h) {
  if (way_ != PresentWay::copy_sub_buffer) return false;
  settling_ = false;
  const std::pair<int, int> size{w, h};
  // Before the first frame the driver's size is known as it is: what the
  // window went through until then needs no swap.
  if (!presented_) changed_ = false;
  if (!changed_ && taken_ == size) return false;
  // The window has another size than the frame (SDL has not seen the
  // change yet): a swap would give the driver the one it has again.
  if (!changed_ && glx_->size() == taken_) return true;
  SDL_GL_SwapWindow(window_);
  back_check_.again();
  changed_ = false;
  const std::pair<int, int> glx = glx_->size();
  taken_ = glx == std::pair{0, 0} ? size : glx;
  // Until SDL has the window's size too, whole frames at the next refresh.
  settling_ = taken_ != size;
  return true;
}

// Nothing visible changed: an empty area, and the picture is shown as it is.
std::optional<PixelArea> Presenter::changed_pixels(const FrameShapes& shapes, const PixelGrid& grid, int w,
                                                   int h) const {
  const std::optional<DamageArea> changed = changed_area(shown_shapes_, shapes);
  const PixelArea area = changed ? area_pixels(*changed, grid, w, h) : PixelArea{};
  if (static_cast<double>(area.pixels()) > kMostDamage * w * h) return std::nullopt;
  return area;
}

// The picture is kept from the first frame that changes only a part of the
// window on: the first frame comes sooner without it. A frame drawn into a
// buffer made anew, or straight to the window, is whole.
bool Presenter::bind_kept_frame(std::optional<PixelArea>& area, int w, int h) {
  if (way_ != PresentWay::kept_frame) return false;
  bool fresh = false;
  const bool kept = (area || kept_frame_.made()) && kept_frame_.bind(w, h, fresh);
  if (!kept || fresh) area.reset();
  return kept;
}

void Presenter::show(const std::optional<PixelArea>& area, int w, int h) {
  if (way_ != PresentWay::copy_sub_buffer) {
    SDL_GL_SwapWindow(window_);
    return;
  }
  // The back buffer stays as drawn: only the changed rectangle goes to the
  // window, a whole frame as one rectangle.
  glx_->copy(area ? *area : PixelArea{0, 0, w, h});
  back_check_.after_present(w, h);
}

void Presenter::release() {
  fence_.forget();
  kept_frame_.release();
}

}  // namespace vtl
