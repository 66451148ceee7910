#include "api/wire_words.hpp"

namespace vtl {

Result<PadKind> pad_kind_from_name(std::string_view word) {
  json::Writer w(false);
  w.string(word);
  auto kind = json::read<PadKind>(w.str());
  if (!kind) {
    // The position means nothing here: the word was not read from a document.
    std::string message = kind.error();
    return err(message.substr(0, message.rfind(" at line ")));
  }
  return kind;
}

}  // namespace vtl
