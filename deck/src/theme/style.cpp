/*
 * Builds a dark and a light toolkit style from the installed palettes and theme settings, keeps
 * both for each context and writes the chosen one into the toolkit. apply_theme drives this:
 * visuals_from_palette sets colours and rounding, scale_style_metrics the sizes, and the result
 * goes into g_styles under its mutex. If style values are pushed at that moment, a hook writes the
 * style once more at the start of the next frame. The query functions read the same map, and a
 * context not seen before gets stock styles on first use.
 */
#include "theme/style.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <imgui_internal.h>

#include "config/deck_config.hpp"

namespace vtl {
namespace {

struct ContextStyles {
  VisualStyle dark;
  VisualStyle light;
  bool dark_pref = true;
  // The hook that writes the style again at the next frame's start.
  ImGuiID restyle_hook = 0;
};

VisualStyle stock(bool dark) {
  VisualStyle vs;
  if (dark) {
    ImGui::StyleColorsDark(&vs.style);
  } else {
    ImGui::StyleColorsLight(&vs.style);
  }
  vs.extras.dark = dark;
  return vs;
}

// Factors of 1 still matter: they replace the toolkit's own spacing and padding with this
// program's, so a context has the same base metrics before its first apply_theme.
ContextStyles make_stock_styles() {
  ContextStyles s{stock(true), stock(false), true};
  scale_style_metrics(s.dark, 1.0f, 1.0f);
  scale_style_metrics(s.light, 1.0f, 1.0f);
  return s;
}

// The styles apply_theme wrote, per toolkit context (the program has one;
// tests make many).
std::mutex g_styles_mutex;
// Guarded by g_styles_mutex. A std::map, because its entries do not move when others are added and
// applied_style hands out references to them.
std::map<const ImGuiContext*, ContextStyles> g_styles;

// The caller must hold g_styles_mutex, since a lookup may insert.
ContextStyles& styles_of(const ImGuiContext* ctx) {
  auto it = g_styles.find(ctx);
  if (it == g_styles.end()) it = g_styles.emplace(ctx, make_stock_styles()).first;
  return it->second;
}

}  // namespace

// Divides the alpha out again, rounding to nearest: red 64 at alpha 128 gives (64 * 255 + 64) /
// 128 = 128. Alpha 0 returns early because there is nothing to divide by, and the cap at 255
// covers a channel larger than its alpha.
ImU32 im_colour(Colour c) {
  if (c.a == 0) return 0;
  auto un = [&](std::uint8_t v) { return static_cast<ImU32>(std::min(255u, (v * 255u + c.a / 2u) / c.a)); };
  return IM_COL32(un(c.r), un(c.g), un(c.b), c.a);
}

ImVec4 im_colour_vec(Colour c) { return ImGui::ColorConvertU32ToFloat4(im_colour(c)); }

// The shifts are the toolkit's own, so this holds for either channel order it is built with.
Colour colour_from_im(ImU32 c) {
  return colour_from_rgba(static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
                          static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT));
}

// Starts from the stock style of the mode, so a colour or metric not set here keeps the toolkit's
// value.
VisualStyle visuals_from_palette(const Palette& p) {
  VisualStyle vs = stock(p.dark);
  ImVec4* c = vs.style.Colors;
  const ImVec4 clear(0, 0, 0, 0);
  auto set = [&](ImGuiCol idx, Colour col) { c[idx] = im_colour_vec(col); };

  set(ImGuiCol_Text, p.ink);
  set(ImGuiCol_TextDisabled, p.muted);
  // Windows, popups and menus.
  set(ImGuiCol_WindowBg, p.bg2);
  set(ImGuiCol_PopupBg, p.bg2);
  set(ImGuiCol_MenuBarBg, p.bg2);
  set(ImGuiCol_Border, p.line_strong);
  c[ImGuiCol_BorderShadow] = clear;
  // Idle controls fill with card; hovered, pressed and open ones with well.
  set(ImGuiCol_Button, p.card);
  set(ImGuiCol_ButtonHovered, p.well);
  set(ImGuiCol_ButtonActive, p.well);
  set(ImGuiCol_Tab, p.card);
  set(ImGuiCol_TabHovered, p.well);
  set(ImGuiCol_TabActive, p.well);
  set(ImGuiCol_TabUnfocused, p.card);
  set(ImGuiCol_TabUnfocusedActive, p.well);
  set(ImGuiCol_HeaderHovered, p.well);
  set(ImGuiCol_HeaderActive, p.well);
  set(ImGuiCol_TitleBg, p.card);
  set(ImGuiCol_TitleBgActive, p.well);
  set(ImGuiCol_TitleBgCollapsed, p.card);
  // Frames are the toolkit's text fields, checkboxes and sliders.
  set(ImGuiCol_FrameBg, p.well);
  set(ImGuiCol_FrameBgHovered, p.well);
  set(ImGuiCol_FrameBgActive, p.well);
  // Selection.
  set(ImGuiCol_Header, p.accent);
  set(ImGuiCol_CheckMark, p.accent);
  set(ImGuiCol_SliderGrab, p.accent);
  set(ImGuiCol_SliderGrabActive, p.accent);
  set(ImGuiCol_NavHighlight, p.accent);
  set(ImGuiCol_DragDropTarget, p.accent);
  // Selected text keeps the text colour on top, so the accent is see-through.
  c[ImGuiCol_TextSelectedBg] = im_colour_vec(p.accent);
  // The toolkit's colours are straight alpha, so scaling w alone fades the colour; an opaque
  // accent ends at 0.45.
  c[ImGuiCol_TextSelectedBg].w *= 0.45f;
  // Non-interactive outlines.
  set(ImGuiCol_Separator, p.line);
  set(ImGuiCol_SeparatorHovered, p.line_strong);
  set(ImGuiCol_SeparatorActive, p.line_strong);
  set(ImGuiCol_TableBorderStrong, p.line_strong);
  set(ImGuiCol_TableBorderLight, p.line);
  // Plain rows show the window behind them, so only the alternate rows are filled.
  c[ImGuiCol_TableRowBg] = clear;
  set(ImGuiCol_TableRowBgAlt, p.well);
  set(ImGuiCol_TableHeaderBg, p.well);

  // Limited to 0..40 and cut to whole pixels: 7.8 becomes 7.
  int r = static_cast<int>(std::clamp(p.radius, 0.0f, 40.0f));
  float rf = static_cast<float>(r);
  ImGuiStyle& s = vs.style;
  s.FrameRounding = s.GrabRounding = s.TabRounding = s.ChildRounding = s.ScrollbarRounding = rf;
  s.WindowRounding = s.PopupRounding = rf;
  s.FrameBorderSize = 1.0f;
  s.WindowBorderSize = 1.0f;
  s.PopupBorderSize = 1.0f;

  vs.extras.dark = p.dark;
  vs.extras.panel_fill = p.bg;
  vs.extras.link = p.accent;
  vs.extras.warn_text = p.warn;
  vs.extras.error_text = p.bad;
  return vs;
}

// Sets each value from fixed base sizes instead of multiplying what is there, so calling it again
// does not scale twice. The slider width follows neither factor.
void scale_style_metrics(VisualStyle& vs, float d, float f) {
  ImGuiStyle& s = vs.style;
  s.ItemSpacing = ImVec2(12.0f * d, 10.0f * d);
  vs.extras.button_padding = ImVec2(18.0f * d, 10.0f * d);
  vs.extras.min_control_height = 42.0f * d;
  vs.extras.slider_width = 220.0f;
  vs.extras.text = TextStyles{30.0f * f, 16.0f * f, 15.0f * f, 13.0f * f, 13.5f * f};
  vs.extras.text_scale = f;
  // The toolkit's own controls have no minimum height: their inner space
  // grows so that a body line reaches it.
  float pad_y = std::max(10.0f * d, (vs.extras.min_control_height - vs.extras.text.body) * 0.5f);
  // With both factors 1 the padding is max(10, (42 - 16) / 2) = 13. With density 0.65 and font 1.8
  // the text is taller than the control height, and the floor of 6.5 applies.
  s.FramePadding = ImVec2(18.0f * d, pad_y);
}

// NaN would pass through the clamp, so it gets the lower bound. The compact factor comes after the
// clamp and may go below that bound: 0.65 gives 0.533.
float theme_density_factor(float density, bool compact) {
  float d = std::isnan(density) ? 0.65f : std::clamp(density, 0.65f, 1.9f);
  return compact ? d * 0.82f : d;
}

float theme_font_factor(float font_scale) {
  return std::isnan(font_scale) ? 0.75f : std::clamp(font_scale, 0.75f, 1.8f);
}

namespace {

ImGuiStyle chosen_style(const ContextStyles& cs) { return cs.dark_pref ? cs.dark.style : cs.light.style; }

// The type is compared too, because the toolkit keeps a removed hook in the list for a while under
// another type.
bool has_hook(const ImGuiContext* ctx, ImGuiID id) {
  for (const ImGuiContextHook& h : ctx->Hooks)
    if (h.HookId == id && h.Type == ImGuiContextHookType_NewFramePre) return true;
  return false;
}

// Runs inside the toolkit's NewFrame. It reads the choice stored at that time, so after several
// theme changes in one frame the last one holds.
void restyle_at_frame_start(ImGuiContext* ctx, ImGuiContextHook* hook) {
  {
    std::lock_guard lock(g_styles_mutex);
    ContextStyles& cs = styles_of(ctx);
    ctx->Style = chosen_style(cs);
    // Cleared so that a later theme change can register a new hook.
    cs.restyle_hook = 0;
  }
  ImGui::RemoveContextHook(ctx, hook->HookId);
}

// A colour or metric pushed before the theme changed comes back with its old
// value when it is popped; the whole style is written again before the next
// frame so that a theme applied anywhere holds from then on.
void restyle_next_frame(ImGuiContext* ctx, ContextStyles& cs) {
  // With nothing pushed, no later pop can bring an old value back, and the direct write in
  // apply_theme is enough.
  if (ctx->ColorStack.empty() && ctx->StyleVarStack.empty()) return;
  // One waiting hook serves any number of changes, as it looks up the style only when it runs.
  if (cs.restyle_hook != 0 && has_hook(ctx, cs.restyle_hook)) return;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_NewFramePre;
  hook.Callback = restyle_at_frame_start;
  cs.restyle_hook = ImGui::AddContextHook(ctx, &hook);
}

}  // namespace

void apply_theme(ImGuiContext* ctx, bool dark) {
  Palette pd = palette_for_mode(true);
  Palette pl = palette_for_mode(false);
  ThemeCfg t = current_theme();
  float d = theme_density_factor(t.density, t.compact);
  float f = theme_font_factor(t.font_scale);

  VisualStyle vd = visuals_from_palette(pd);
  VisualStyle vl = visuals_from_palette(pl);
  scale_style_metrics(vd, d, f);
  scale_style_metrics(vl, d, f);

  ImGuiStyle chosen;
  {
    std::lock_guard lock(g_styles_mutex);
    ContextStyles& cs = styles_of(ctx);
    cs.dark = std::move(vd);
    cs.light = std::move(vl);
    cs.dark_pref = dark;
    // Copied out under the lock, so that the toolkit can be written after the lock is released.
    chosen = chosen_style(cs);
    restyle_next_frame(ctx, cs);
  }
  // GetStyle works on the current context, so `ctx` is made current for the write and the caller's
  // context is put back.
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx);
  ImGui::GetStyle() = chosen;
  ImGui::SetCurrentContext(prev);
}

// The reference stays valid after the lock is gone, until forget_theme_styles drops the entry; a
// later apply_theme changes the values behind it.
const VisualStyle& applied_style(ImGuiContext* ctx, bool dark) {
  std::lock_guard lock(g_styles_mutex);
  ContextStyles& cs = styles_of(ctx);
  return dark ? cs.dark : cs.light;
}

bool applied_dark(ImGuiContext* ctx) {
  std::lock_guard lock(g_styles_mutex);
  return styles_of(ctx).dark_pref;
}

// Only the mode comes from the applied style. The colours come from the installed palettes, so a
// newly installed theme shows here even before apply_theme.
Palette palette_for_mode(ImGuiContext* ctx) {
  bool dark;
  {
    std::lock_guard lock(g_styles_mutex);
    ContextStyles& cs = styles_of(ctx);
    dark = (cs.dark_pref ? cs.dark : cs.light).extras.dark;
  }
  return palette_for_mode(dark);
}

// Entries are keyed by address: without this, a new context created at the same address would
// start with the old one's styles.
void forget_theme_styles(ImGuiContext* ctx) {
  std::lock_guard lock(g_styles_mutex);
  g_styles.erase(ctx);
}

FontRaster wanted_font_raster(ImGuiContext* ctx, float zoom) {
  // The two calls lock one after the other. Holding g_styles_mutex around them would deadlock, as
  // it is not recursive.
  return {zoom, applied_style(ctx, applied_dark(ctx)).extras.text_scale};
}

}  // namespace vtl
