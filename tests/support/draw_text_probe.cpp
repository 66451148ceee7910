/*
 * Reads text back from draw data by matching the texture coordinates of quads with the glyphs in
 * the font atlases. drawn_glyphs turns vertices into glyphs in the order they were drawn, and
 * find_drawn_glyphs looks for a string in that sequence. The functions for a text's box, size and
 * centre start from such a match. Spaces take no part: invisible glyphs are not collected, and
 * to_u32 drops blanks from the text searched for.
 */
#include "support/draw_text_probe.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "theme/big_text.hpp"

namespace vtl::test {
namespace {

using UvKey = std::pair<float, float>;

struct GlyphUv {
  char32_t cp;
  ImVec2 uv1;
  float px_per_quad_px;  // the font's size over the glyph quad's height
  float texels;          // the glyph's height in its texture
};

// The glyphs of the context's atlas and of the big text atlas once it has
// a texture.
std::map<UvKey, GlyphUv> glyph_uvs() {
  std::map<UvKey, GlyphUv> out;
  const ImFontAtlas* big = &big_text_atlas();
  for (const ImFontAtlas* atlas : {static_cast<const ImFontAtlas*>(ImGui::GetIO().Fonts), big}) {
    if (atlas == big && !atlas->TexID) continue;
    for (const ImFont* font : atlas->Fonts)
      for (const ImFontGlyph& g : font->Glyphs)
        if (g.Visible)
          out.emplace(UvKey{g.U0, g.V0},
                      GlyphUv{static_cast<char32_t>(g.Codepoint), {g.U1, g.V1},
                              g.Y1 > g.Y0 ? font->FontSize / (g.Y1 - g.Y0) : 0.0f,
                              (g.V1 - g.V0) * static_cast<float>(atlas->TexHeight)});
  }
  return out;
}

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, s.data() + i, s.data() + s.size());
    // Moves on by at least one byte, so the loop ends even if the decoder consumes nothing.
    i += static_cast<size_t>(n > 0 ? n : 1);
    if (c != ' ' && c != '\n' && c != '\t') out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

std::vector<DrawnGlyph> drawn_glyphs(const ImDrawData* data) {
  std::vector<DrawnGlyph> out;
  if (!data) return out;
  const auto uvs = glyph_uvs();
  for (const ImDrawList* dl : data->CmdLists) {
    const ImDrawVert* v = dl->VtxBuffer.Data;
    const int n = dl->VtxBuffer.Size;
    for (int i = 0; i + 3 < n; ++i) {
      // Exact float comparison works because ImGui copies a glyph's coordinates into its vertices
      // unchanged. A glyph that ImGui trims on the CPU at its top or left edge gets other
      // coordinates and is not found.
      auto it = uvs.find(UvKey{v[i].uv.x, v[i].uv.y});
      if (it == uvs.end()) continue;
      const ImVec2 uv1 = it->second.uv1;
      // ImGui writes a quad as top left, top right, bottom right, bottom left. The next two
      // vertices must fit the same glyph, so one stray vertex at its corner is not taken for text.
      if (v[i + 2].uv.x != uv1.x || v[i + 2].uv.y != uv1.y || v[i + 1].uv.x != uv1.x) continue;
      // The size is scaled from the quad: a 20 px font whose glyph is 10 high has a factor of 2,
      // so a quad drawn 15 high reports 30 px.
      out.push_back({it->second.cp, v[i].pos, v[i + 2].pos, v[i].col,
                     (v[i + 2].pos.y - v[i].pos.y) * it->second.px_per_quad_px, it->second.texels});
      // With the loop's own step this passes the quad's four vertices. Without a match the loop
      // moves by one, since other shapes have no fixed vertex count.
      i += 3;
    }
  }
  return out;
}

std::vector<DrawnGlyph> glyphs_drawn_in_window(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  if (!w || !w->Active || w->Hidden) return {};
  ImDrawData one;
  // The list is borrowed from the window and can be read before ImGui::Render. Child windows have
  // lists of their own, so their text is not included.
  one.CmdLists.push_back(w->DrawList);
  one.CmdListsCount = 1;
  return drawn_glyphs(&one);
}

std::vector<DrawnGlyph> glyphs_drawn_within(const ImRect& box) {
  ImDrawData all;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && !w->Hidden) all.CmdLists.push_back(w->DrawList);
  all.CmdListsCount = all.CmdLists.Size;
  std::vector<DrawnGlyph> glyphs = drawn_glyphs(&all);
  // The glyph's centre decides: one spanning x = 10 to 20 stays if 15 lies inside the box, even
  // when its edge sticks out.
  std::erase_if(glyphs, [&](const DrawnGlyph& g) { return !box.Contains(ImLerp(g.min, g.max, 0.5f)); });
  return glyphs;
}

std::vector<DrawnGlyph> find_drawn_glyphs(const ImDrawData* data, std::string_view text, int occurrence) {
  return find_drawn_glyphs(drawn_glyphs(data), text, occurrence);
}

std::vector<DrawnGlyph> find_drawn_glyphs(const std::vector<DrawnGlyph>& glyphs, std::string_view text,
                                          int occurrence) {
  const std::u32string needle = to_u32(text);
  if (needle.empty()) return {};
  // Adding on the left avoids an unsigned wrap when there are fewer glyphs than letters.
  for (size_t i = 0; i + needle.size() <= glyphs.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < needle.size() && match; ++k) {
      const DrawnGlyph& g = glyphs[i + k];
      match = g.cp == needle[k];
      // One line: every glyph starts right of the previous one, close to it
      // and level with it (small glyphs such as '-' sit mid-line, a '.'
      // of large digits well below their middle).
      if (match && k > 0) {
        const DrawnGlyph& prev = glyphs[i + k - 1];
        const float dy = (g.min.y + g.max.y - prev.min.y - prev.max.y) * 0.5f;
        const float tall = std::max(g.max.y - g.min.y, prev.max.y - prev.min.y);
        // The height tolerance grows with the taller glyph: 10 px glyphs may differ by less than
        // 12 px between centres, 100 px ones by less than 60.
        match = g.min.x >= prev.min.x && g.min.x - prev.max.x < 40 && std::abs(dy) < std::max(12.0f, 0.6f * tall);
      }
    }
    if (!match) continue;
    // Occurrences count from 0 and may overlap: in "aaa", occurrence 1 of "aa" starts at the
    // second letter.
    if (occurrence-- > 0) continue;
    return {glyphs.begin() + static_cast<std::ptrdiff_t>(i),
            glyphs.begin() + static_cast<std::ptrdiff_t>(i + needle.size())};
  }
  return {};
}

std::optional<ImRect> find_drawn_text(const ImDrawData* data, std::string_view text, int occurrence) {
  const std::vector<DrawnGlyph> found = find_drawn_glyphs(data, text, occurrence);
  if (found.empty()) return std::nullopt;
  ImRect box(found[0].min, found[0].max);
  for (const DrawnGlyph& g : found) box.Add(ImRect(g.min, g.max));
  return box;
}

std::optional<float> drawn_text_px(const ImDrawData* data, std::string_view text, int occurrence) {
  const std::vector<DrawnGlyph> found = find_drawn_glyphs(data, text, occurrence);
  if (found.empty()) return std::nullopt;
  // The first glyph speaks for the whole text; a change of size further on does not show.
  return found[0].px;
}

std::optional<ImVec2> drawn_text_centre(const ImDrawData* data, std::string_view text, int occurrence) {
  auto box = find_drawn_text(data, text, occurrence);
  if (!box) return std::nullopt;
  return box->GetCenter();
}

}  // namespace vtl::test
