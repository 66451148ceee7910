/*
 * Builds the edited category list and hands it on for saving. New, moved or deleted categories
 * count as structural edits, which commit_list_edit saves at once, while a rename alone goes out
 * later.
 */
#include "ha/page/categories.hpp"

#include "app/deck_app.hpp"
#include "ha/ha.hpp"
#include "ha/page/name_edits.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace vtl {

bool add_ha_category(std::vector<HaCategory>& copy, std::string& name_field) {
  const std::string name(trim(name_field));
  if (name.empty()) return false;
  copy.push_back(HaCategory{random_hex(8), name, {}});
  name_field.clear();
  return true;
}

void apply_ha_category_requests(DeckApp& app, std::vector<HaCategory> copy, const HaCategoryRequests& r,
                                Instant now) {
  // An added category already sits at the end of the copy, so only this flag gets it committed.
  bool structural = r.added;
  structural |= swap_inside(copy, r.swap);
  structural |= remove_inside(copy, r.remove);
  commit_list_edit(app, app.ha.categories, std::move(copy), structural, r.renamed, r.name_left,
                   app.ha.categories_edited_at, save_ha_categories, now);
}

}  // namespace vtl
