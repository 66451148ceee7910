#pragma once
// The key a list item opens its id scope with (ItemScope): the item's own
// key, and for a key met again in the same list, that key and the count of
// its repeats, so that no two items share an identity while none depends
// on its place in the list.
#include <string>
#include <string_view>
#include <unordered_map>

namespace vtl {

class HaItemKeys {
 public:
  std::string next(std::string_view key) {
    const int seen = seen_[std::string(key)]++;
    // A line feed is in no entity, server, category or option key.
    return seen == 0 ? std::string(key) : std::string(key) + "\n" + std::to_string(seen + 1);
  }

 private:
  std::unordered_map<std::string, int> seen_;
};

}  // namespace vtl
