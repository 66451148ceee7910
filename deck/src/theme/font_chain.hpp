#pragma once
// Which font of a family's chain has a character, from the fonts' own
// character maps (read when first asked, kept with the font set).
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "theme/fonts.hpp"

namespace vtl {

class FontChain {
 public:
  explicit FontChain(const FontDefinitions& defs);
  ~FontChain();
  FontChain(const FontChain&) = delete;
  FontChain& operator=(const FontChain&) = delete;

  // True when the font under `key` maps `c` to a glyph (the toolkit's
  // built-in font: its own Latin-1 set).
  bool has(std::string_view key, char32_t c) const;
  // The first font of `family` that has `c`, in the family's order.
  std::optional<std::string_view> first_with(FontFamily family, char32_t c) const;

 private:
  struct Face;
  const FontDefinitions& defs_;
  std::vector<std::unique_ptr<Face>> faces_;  // as defs_.fonts
};

}  // namespace vtl
