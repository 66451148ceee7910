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
#include <vector>

struct ImDrawData;
struct SDL_Window;

namespace vtl {

class Presenter {
 public:
  // Sees the drawn picture, bound for reading, before it goes to the window.
  using DrawnFn = std::function<void(int width, int height)>;

  // With the window's context current. The way is chosen here, once, from
  // VTL_WHOLE_REDRAW, VTL_KEPT_FRAME and what the driver offers; it becomes
  // the kept frame later where the back buffer does not keep its pixels.
  Presenter(SDL_Window* window, TextureGeneration generation);
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter() { release(); }

  PresentWay way() const { return way_; }
  // The next frame is drawn whole and presented even when it draws what the
  // window shows (the window was exposed or resized, the font changed).
  void redraw_whole() { whole_due_ = true; }
  // A frame is wanted at the next refresh though nothing changed: the
  // window's new size has not reached the drawable yet.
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
  int shown_w_ = 0, shown_h_ = 0;
  std::vector<std::uint64_t> list_digests_;
  bool whole_due_ = true;
  bool settling_ = false;
};

}  // namespace vtl
