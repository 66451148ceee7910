#pragma once
// What the phone link serves and reads: the random page key, the form-body
// decoding, HTML escaping, the form and result pages, and the request head
// of its small HTTP server. Pure functions; the server is phone_link.hpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

// Home Assistant's usual local address, prefilled in the forms.
inline constexpr const char* kHaDefaultAddress = "http://homeassistant.local:8123";

// 57 characters: A-Z without I and O, a-z without l, 2-9.
extern const std::string_view kPageKeyAlphabet;
// 12 characters from the system random source; bytes of 228 or more are
// drawn again so that every character is equally likely. `random_bytes`
// fills a buffer and returns false when the source fails.
Result<std::string> random_page_key(
    const std::function<bool(unsigned char*, std::size_t)>& random_bytes = {});

// "+" is a space, "%XX" a byte, any other "%" stays; invalid UTF-8 becomes U+FFFD.
std::string form_decode(std::string_view text);
// The decoded value of the first "name=value" pair whose decoded name is
// `name`, searched in order; a pair without "=" ends the search with none.
std::optional<std::string> form_value(std::string_view body, std::string_view name);
std::string html_escape(std::string_view text);
// True when the text holds a byte below 0x20 or 0x7F.
bool has_control_char(std::string_view text);

std::string phone_form_page(UiLang lang);
std::string phone_result_page(UiLang lang, bool done);

// ---- request limits --------------------------------------------------------

inline constexpr std::size_t kPhoneHeadLimit = 8 * 1024;
inline constexpr std::size_t kPhoneBodyLimit = 16 * 1024;

}  // namespace vtl
