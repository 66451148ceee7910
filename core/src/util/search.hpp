#pragma once
// The search rule of the pages' list searches (applications, notification
// history, binds): the needle is the search text trimmed of Unicode white
// space and fully lower-cased; an entry matches when one of its texts,
// lower-cased the same way, contains the needle. No accent folding, no
// normalisation: "ё" does not find "е".
#include <initializer_list>
#include <string>
#include <string_view>

namespace vtl {

std::string search_needle(std::string_view search_text);

// An empty needle matches everything. The texts are looked at in order and
// the first that contains the needle ends the search.
bool matches_search(std::string_view needle, std::initializer_list<std::string_view> texts);

}  // namespace vtl
