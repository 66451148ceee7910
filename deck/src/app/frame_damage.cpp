/*
 * Finds which part of the window differs between two ImGui frames and limits drawing to it.
 * frame_shapes reduces every draw list to a digest and a sorted set of shapes with boxes,
 * changed_area compares two such results and unites the boxes that have no partner, and
 * area_pixels and clip_draw_data carry the area over to the draw commands. Equal 64-bit digests
 * count as equal content. Damage areas use ImGui's coordinates with y growing downwards, while
 * pixel areas count rows from the bottom of the framebuffer.
 */
#include "app/frame_damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vtl {

// Continues from the current h, so the order of calls matters. Full 8-byte words go first and the
// rest byte by byte: 20 bytes make two words and four single bytes.
void ByteDigest::mix(const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    // Copied because the data need not be aligned for a 64-bit read. The word follows the
    // machine's byte order, so digests are comparable only on the same kind of machine.
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    // A multiplication carries changes only towards higher bits; the shift brings them back down
    // to the low ones.
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

namespace {

// The smallest box around both, which also takes in any unchanged ground between them.
DamageArea unite(const DamageArea& a, const DamageArea& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}



using Shape = FrameShapes::Shape;

// Yields one shape per triangle or callback, each with a digest of what it draws and the box it
// may touch, in display coordinates.
std::vector<Shape> list_shapes(const ImDrawList& list, const TextureGeneration& generation) {
  std::vector<Shape> out;
  out.reserve(static_cast<std::size_t>(list.IdxBuffer.Size / 3));
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    const ImVec4 clip = cmd.ClipRect;
    if (clip.z <= clip.x || clip.w <= clip.y) continue;
    // The texture and clip are part of every triangle's digest: the same
    // triangle over another texture is another picture.
    ByteDigest base;
    base.mix(cmd.TextureId);
    // A texture can be refilled under the same id; its generation makes the digest change then.
    base.mix(generation ? generation(cmd.TextureId) : 0u);
    base.mix(clip);
    if (cmd.UserCallback) {
      base.mix(cmd.UserCallback);
      // What a callback draws cannot be read from the list, so its whole clip rectangle serves as
      // its box.
      out.push_back({base.h, {clip.x, clip.y, clip.z, clip.w}});
      continue;
    }
    // Indices count from the command's own VtxOffset, not from the start of the vertex buffer.
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
    for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
      ByteDigest d = base;
      float x0 = clip.z, y0 = clip.w, x1 = clip.x, y1 = clip.y;
      for (unsigned int k = 0; k < 3; ++k) {
        const ImDrawVert& v = vtx[idx[i + k]];
        // Takes in position, texture coordinates and colour, but not the index. Vertices that
        // merely move within the buffer therefore change the list digest and leave the triangle's
        // digest alone.
        d.mix(v);
        x0 = std::min(x0, v.pos.x);
        y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x);
        y1 = std::max(y1, v.pos.y);
      }
      x0 = std::max(x0, clip.x);
      y0 = std::max(y0, clip.y);
      x1 = std::min(x1, clip.z);
      y1 = std::min(y1, clip.w);
      // A triangle wholly outside its clip draws nothing.
      if (x1 < x0 || y1 < y0) continue;
      out.push_back({d.h, {x0, y0, x1, y1}});
    }
  }
  // changed_area walks two of these lists in step and depends on this order.
  std::sort(out.begin(), out.end(), [](const Shape& a, const Shape& b) { return a.digest < b.digest; });
  return out;
}

}  // namespace

// Covers the raw buffers and the command fields, so one comparison can settle that a whole list is
// unchanged.
std::uint64_t list_digest(const ImDrawList& list, const TextureGeneration& generation) {
  ByteDigest d;
  d.mix(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.size_in_bytes()));
  d.mix(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.size_in_bytes()));
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    d.mix(cmd.ClipRect);
    d.mix(cmd.TextureId);
    d.mix(generation ? generation(cmd.TextureId) : 0u);
    d.mix(cmd.ElemCount);
    d.mix(cmd.IdxOffset);
    d.mix(cmd.VtxOffset);
    d.mix(cmd.UserCallback);
  }
  return d.h;
}

// Lists that match `last` have their shapes moved out of it. `last` can still be passed to
// changed_area as the earlier frame of this result, because lists with equal digests are skipped
// there without reading their shapes.
FrameShapes frame_shapes(const ImDrawData& dd, const TextureGeneration& generation, FrameShapes* last,
                         const std::vector<std::uint64_t>* digests) {
  FrameShapes out;
  out.lists.resize(static_cast<std::size_t>(dd.CmdListsCount));
  for (std::size_t i = 0; i < out.lists.size(); ++i) {
    const ImDrawList& drawn = *dd.CmdLists[static_cast<int>(i)];
    FrameShapes::List& list = out.lists[i];
    // Digests handed in must come from list_digest over these same lists; an index beyond their
    // end is computed here.
    list.digest = digests && i < digests->size() ? (*digests)[i] : list_digest(drawn, generation);
    if (last && i < last->lists.size() && last->lists[i].digest == list.digest)
      list.shapes = std::move(last->lists[i].shapes);
    else
      list.shapes = list_shapes(drawn, generation);
  }
  return out;
}

std::optional<DamageArea> changed_area(const FrameShapes& before, const FrameShapes& now) {
  std::optional<DamageArea> area;
  auto add = [&area](const DamageArea& box) { area = area ? unite(*area, box) : box; };
  // Stands in for a list that only one frame has, so each shape of the other frame's list counts
  // as changed.
  static const FrameShapes::List none;
  // Lists pair up by their place in the drawing order: the same triangles
  // in another layer may be covered or uncovered by what lies between.
  for (std::size_t n = 0; n < std::max(before.lists.size(), now.lists.size()); ++n) {
    const FrameShapes::List& was = n < before.lists.size() ? before.lists[n] : none;
    const FrameShapes::List& is = n < now.lists.size() ? now.lists[n] : none;
    if (n < before.lists.size() && n < now.lists.size() && was.digest == is.digest) continue;
    auto a = was.shapes.begin(), b = is.shapes.begin();
    while (a != was.shapes.end() || b != is.shapes.end()) {
      // Merges two sorted runs: digests 2, 5, 9 against 2, 7, 9 add the boxes of 5 and 7.
      // Duplicates pair off one by one, so a shape drawn twice before and once now adds its box
      // once.
      if (b == is.shapes.end() || (a != was.shapes.end() && a->digest < b->digest)) {
        add((a++)->box);
      } else if (a == was.shapes.end() || b->digest < a->digest) {
        add((b++)->box);
      } else {
        ++a;
        ++b;
      }
    }
  }
  // Smoothed edges and filtered glyphs reach into the next pixel.
  if (area) *area = {std::floor(area->x0) - 1, std::floor(area->y0) - 1, std::ceil(area->x1) + 1, std::ceil(area->y1) + 1};
  return area;
}

// Areas that do not overlap give inverted bounds rather than zeros, so test the result with
// empty() before using its size.
PixelArea intersect(const PixelArea& a, const PixelArea& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelGrid pixel_grid(const ImDrawData& dd) {
  return {dd.DisplayPos, dd.FramebufferScale, static_cast<int>(dd.DisplaySize.y * dd.FramebufferScale.y)};
}

// Flips y to count from the bottom: at scale 1 and height 100, a clip from y 10 to 30 becomes rows
// 70 to 90.
PixelArea scissor_pixels(const ImVec4& clip, const PixelGrid& grid) {
  // The renderer's own arithmetic, step by step in floats, and its casts.
  const ImVec2 o = grid.origin, s = grid.scale;
  const ImVec2 lo((clip.x - o.x) * s.x, (clip.y - o.y) * s.y);
  const ImVec2 hi((clip.z - o.x) * s.x, (clip.w - o.y) * s.y);
  if (hi.x <= lo.x || hi.y <= lo.y) return {};
  const int x = static_cast<int>(lo.x);
  const int y = static_cast<int>(static_cast<float>(grid.height) - hi.y);
  // The size is cut separately from the corner: a clip from 10.6 to 20.4 gives x 10 and width 9,
  // so it ends at 19, not 20.
  const int w = static_cast<int>(hi.x - lo.x);
  const int h = static_cast<int>(hi.y - lo.y);
  return {x, y, x + w, y + h};
}

// Rounds outwards so that partly touched pixels are included, then cuts to the framebuffer. At
// scale 1.5 and height 100, y from 10 to 21 becomes rows 68 to 85.
PixelArea area_pixels(const DamageArea& area, const PixelGrid& grid, int width, int height) {
  const ImVec2 o = grid.origin, s = grid.scale;
  const float fb_h = static_cast<float>(grid.height);
  const PixelArea out{static_cast<int>(std::floor((area.x0 - o.x) * s.x)),
                      static_cast<int>(std::floor(fb_h - (area.y1 - o.y) * s.y)),
                      static_cast<int>(std::ceil((area.x1 - o.x) * s.x)),
                      static_cast<int>(std::ceil(fb_h - (area.y0 - o.y) * s.y))};
  return intersect(out, {0, 0, width, height});
}

ImVec4 clip_for_pixels(const PixelArea& px, const PixelGrid& grid) {
  const ImVec2 o = grid.origin, s = grid.scale;
  // A clip without extent at the origin, which scissor_pixels turns away as empty.
  if (px.empty()) return ImVec4(o.x, o.y, o.x, o.y);
  // In framebuffer units from the top: the corner a quarter pixel inside
  // and the size a quarter pixel over, so every cast cuts back to the edge
  // whatever the rounding of the way there and back.
  const float fb_h = static_cast<float>(grid.height);
  // For pixels 10 to 20 this gives 10.25 and 20.5; the casts in scissor_pixels then return x 10
  // and width 10 exactly.
  const float left = static_cast<float>(px.x0) + 0.25f, right = static_cast<float>(px.x1) + 0.5f;
  const float bottom = fb_h - static_cast<float>(px.y0) - 0.25f, top = fb_h - static_cast<float>(px.y1) - 0.5f;
  return ImVec4(o.x + left / s.x, o.y + top / s.y, o.x + right / s.x, o.y + bottom / s.y);
}

// Overwrites the clip rectangles in place, and those are part of the digests, so frame_shapes has
// to run on the data first.
void clip_draw_data(ImDrawData& dd, const PixelArea& area) {
  const PixelGrid grid = pixel_grid(dd);
  for (int n = 0; n < dd.CmdListsCount; ++n) {
    for (ImDrawCmd& cmd : dd.CmdLists[n]->CmdBuffer) {
      if (cmd.UserCallback) continue;
      // Intersecting in whole pixels and converting back keeps each new clip on the pixel edges
      // the renderer will compute.
      cmd.ClipRect = clip_for_pixels(intersect(scissor_pixels(cmd.ClipRect, grid), area), grid);
    }
  }
}

}  // namespace vtl
