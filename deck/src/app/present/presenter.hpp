#pragma once
// Presents the window's frames. It owns the way they reach the window (a
// copy of the changed rectangle, the kept frame, or whole), the picture the
// window shows, the fence that keeps one frame in flight and the check that
// the back buffer keeps its pixels.
#include "app/present/back_buffer_check.hpp"
#include "app/frame_damage.hpp"
#include "app/present/frame_fence.hpp"
#include "app/present/glx_window.hpp"
#include "app/present/kept_frame.hpp"
#include "app/present/present.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct ImDrawData;
struct SDL_Window;

namespace vtl {

class Presenter {
 public:
  // Sees the drawn picture, bound for reading, before it goes to the window.
  using DrawnFn = std::function<void(int width, int height)>;

  // With the window's context current, before anything set its viewport.
  // The way is chosen here, once, from VTL_WHOLE_REDRAW, VTL_KEPT_FRAME and
  // what the driver offers; it becomes the kept frame later where the back
  // buffer does not keep its pixels.
  Presenter(SDL_Window* window, TextureGeneration generation);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter() { release(); }

  PresentWay way() const { return way_; }
  // The next frame is drawn whole and presented even when it draws what the
  // window shows (the window was exposed or resized, the font changed).
  void redraw_whole() { whole_due_ = true; }
  // The window's size or place changed, or it was shown or exposed: the
  // next frame is whole, and on the rectangle way the driver takes up the
  // window's size first.
  void window_changed() {
    whole_due_ = true;
    changed_ = true;
  }
  // A frame is wanted at the next refresh though nothing changed: the
  // driver has taken up the window's new size, SDL has not seen it yet.
  bool settling() const { return settling_; }
  // Presents the frame when it draws another picture than the window shows,
  // when a whole redraw is due, or when `wanted`.
  void present(ImDrawData& dd, bool wanted, const DrawnFn& drawn);
  // Before the context goes.
  void release();

 private:
  void see_back_buffer(int w, int h);
  bool take_up_size(int w, int h);
  bool may_draw_in_part(const PixelGrid& grid) const;
  std::optional<PixelArea> changed_pixels(const FrameShapes& shapes, const PixelGrid& grid, int w, int h) const;
  bool bind_kept_frame(std::optional<PixelArea>& area, int w, int h);
  void show(const std::optional<PixelArea>& area, int w, int h);

  SDL_Window* window_;
  TextureGeneration generation_;
  std::optional<GlxWindow> glx_;
  PresentWay way_;
  FrameFence fence_;
  KeptFrame kept_frame_;
  BackBufferCheck back_check_;
  // What the window shows.
  bool presented_ = false;
  std::uint64_t shown_digest_ = 0;
  FrameShapes shown_shapes_;
  PixelGrid shown_grid_;
  std::vector<std::uint64_t> list_digests_;
  bool whole_due_ = true;
  // The size the driver has for the window's buffers, by which it places a
  // copied rectangle.
  std::pair<int, int> taken_;
  bool changed_ = false;
  bool settling_ = false;
};

}  // namespace vtl
