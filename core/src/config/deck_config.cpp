/*
 * Provides the built-in Grid sheet and the fresh settings record. A default-constructed ThemeCfg
 * copies the sheet into its css, so default_deck_config gets it through the member initialisers
 * and sets only what differs from them.
 */
#include "config/deck_config.hpp"

#include "util/random.hpp"

namespace vtl {

const std::string& grid_theme_css() {
  // Function-local, so it is ready even for a ThemeCfg built during static initialisation.
  static const std::string css =
      "/* vantilane \u00b7 Grid */\n"
      ":root {\n"
      "  --bg: #10141b;\n"
      "  --bg2: #121820;\n"
      "  --card: #18212c;\n"
      "  --well: #18212c;\n"
      "  --ink: #edf2f8;\n"
      "  --strong: #ffffff;\n"
      "  --muted: #acb9ca;\n"
      "  --faint: #8493a7;\n"
      "  --line: #263343;\n"
      "  --line-strong: #344458;\n"
      "  --accent: #a6c8ff;\n"
      "  --accent-soft: #9cc3ff;\n"
      "  --grid-step: 32;\n"
      "  --grid-alpha: 9;\n"
      "  --radius: 0;\n"
      "\n"
      "  --light-bg: #eef1f6;\n"
      "  --light-bg2: #e7ebf2;\n"
      "  --light-card: #ffffff;\n"
      "  --light-well: #f5f7fa;\n"
      "  --light-ink: #10141b;\n"
      "  --light-strong: #000000;\n"
      "  --light-muted: #52627a;\n"
      "  --light-faint: #6c7c94;\n"
      "  --light-line: #d3dae5;\n"
      "  --light-line-strong: #b6c2d2;\n"
      "  --light-accent: #3b6ea5;\n"
      "}\n";
  return css;
}

DeckConfig default_deck_config() {
  DeckConfig c;
  c.client_id = random_hex(8);
  // The initialiser is 0, so settings lacking the key stay distinguishable from a fresh record.
  c.input_rev = 1;
  c.last_page = "home";
  return c;
}

}  // namespace vtl
