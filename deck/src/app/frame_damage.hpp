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

// Narrows every clip rectangle of the frame to `area`, so drawing it touches
// only that area's pixels.
void clip_draw_data(ImDrawData& dd, const DamageArea& area);

}  // namespace vtl
