#pragma once
// What changed on screen between two frames. Under software GL a spinner that
// redraws the whole window sixty times a second keeps cores busy filling
// pixels that did not change; the window keeps its last picture and redraws
// only the area where the frames differ.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vtl {

// A running digest of bytes, eight at a time: an idle frame is built several
// times a second and its digest is most of what it costs beyond the toolkit.
struct ByteDigest {
  std::uint64_t h = 1469598103934665603ull;
  void mix(const void* data, std::size_t n);
  template <class T>
  void mix(const T& v) {
    mix(&v, sizeof v);
  }
};

// An area in the toolkit's coordinates: from (x0, y0) up to (x1, y1).
struct DamageArea {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const DamageArea&) const = default;
};

// Every visible triangle of a frame, as a digest of what it draws (its
// vertices, texture and the texture's contents, clip and layer) with the
// pixels it can touch; per draw list, sorted by digest, with a digest of the
// whole list.
struct FrameShapes {
  struct Shape {
    std::uint64_t digest;
    DamageArea box;
  };
  struct List {
    std::uint64_t digest = 0;
    std::vector<Shape> shapes;
  };
  std::vector<List> lists;
};

// The generation of a texture's contents: a texture filled again under the
// same name draws a new picture with the same triangles.
using TextureGeneration = std::function<std::uint32_t(ImTextureID)>;

// A digest of a draw list's bytes as the renderer takes them: vertices,
// indices, commands and the contents of their textures.
std::uint64_t list_digest(const ImDrawList& list, const TextureGeneration& generation = {});

// With `last`, the shapes of a list drawn the same as in `last` are moved
// over from there instead of being worked out again; changed_area() still
// compares `last` with the result, as lists of the same digest are not
// looked into. `digests`: the lists' digests where the caller has them.
FrameShapes frame_shapes(const ImDrawData& dd, const TextureGeneration& generation = {},
                         FrameShapes* last = nullptr, const std::vector<std::uint64_t>* digests = nullptr);

// The area covering every shape of one frame that the other lacks, grown to
// whole pixels; none when the two draw the same.
std::optional<DamageArea> changed_area(const FrameShapes& before, const FrameShapes& now);

// Whole framebuffer pixels in GL's window coordinates (rows counted from
// the bottom): columns x0 up to x1, rows y0 up to y1, ends excluded.
struct PixelArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long pixels() const { return empty() ? 0 : 1LL * (x1 - x0) * (y1 - y0); }
  bool operator==(const PixelArea&) const = default;
};

PixelArea intersect(const PixelArea& a, const PixelArea& b);

// How the renderer puts a frame's toolkit coordinates on the framebuffer:
// the frame's origin and scale, and the framebuffer height it works with
// (its own product of the frame's size and scale, cut to whole pixels,
// which at some zooms is a pixel short of the window's).
struct PixelGrid {
  ImVec2 origin{0, 0};
  ImVec2 scale{1, 1};
  int height = 0;
  bool operator==(const PixelGrid& o) const {
    return origin.x == o.origin.x && origin.y == o.origin.y && scale.x == o.scale.x && scale.y == o.scale.y &&
           height == o.height;
  }
};
PixelGrid pixel_grid(const ImDrawData& dd);

// The pixels the renderer's scissor keeps for a clip rectangle. It cuts the
// scissor's corner and its size to whole pixels each on its own, so the far
// edge is not the near edge of the next clip's pixels in general.
PixelArea scissor_pixels(const ImVec4& clip, const PixelGrid& grid);

// The pixels an area touches, out to whole pixels, within a framebuffer of
// `width` × `height`.
PixelArea area_pixels(const DamageArea& area, const PixelGrid& grid, int width, int height);

// A clip rectangle whose scissor keeps exactly `pixels` (none when empty),
// placed inside the pixels so the renderer's cuts land on their edges.
ImVec4 clip_for_pixels(const PixelArea& pixels, const PixelGrid& grid);

// Narrows every clip rectangle of the frame so that its scissor keeps only
// the pixels of `area` it kept before: drawing then touches exactly those
// pixels, the same ones a whole redraw draws there.
void clip_draw_data(ImDrawData& dd, const PixelArea& area);

}  // namespace vtl
