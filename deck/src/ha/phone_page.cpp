/*
 * Makes the random page key, decodes the body of a submitted form, and writes the two HTML pages
 * as strings. form_value splits the raw body first and lets form_decode turn names and values into
 * UTF-8. The pages pass their translated texts through html_escape and hand them to document(),
 * which inserts what it gets as it stands. A page's style begins with kFrameStyle, which stops
 * inside an open h1 rule, so the page must add the heading's colour and the closing brace. Nothing
 * is kept between calls.
 */
#include "ha/phone_page.hpp"

#include <sys/random.h>

#include <cerrno>

#include "util/text.hpp"

namespace vtl {

const std::string_view kPageKeyAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

namespace {

// getrandom may give fewer bytes than asked for, so the loop moves the pointer on and asks for the
// rest. A call broken off by a signal is repeated; another error gives false, with the buffer
// perhaps partly filled.
bool system_random(unsigned char* out, std::size_t n) {
  while (n > 0) {
    const ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// Gives -1 for a character that is no hex digit; form_decode tests for that before its arithmetic.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The frame both pages share: the dark page, the centred box and the heading.
constexpr std::string_view kFrameStyle =
    "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
    "background:#0b0e12;color:#e6ebf2;font:15px/1.5 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;"
    "padding:20px}"
    "main{width:100%;max-width:520px;border:1px solid #2a3340;background:#11161d;padding:24px}"
    "h1{font:600 13px/1.4 ui-monospace,SFMono-Regular,Menlo,monospace;letter-spacing:.16em;"
    "text-transform:uppercase;";

std::string document(std::string_view title, std::string_view style, std::string_view main) {
  std::string out;
  out.reserve(3000);
  out += "<!doctype html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += title;
  out += "</title>\n<style>\n";
  out += style;
  out += "\n</style>\n</head>\n<body>\n<main>\n";
  out += main;
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace

Result<std::string> random_page_key(const std::function<bool(unsigned char*, std::size_t)>& random_bytes) {
  const auto& source = random_bytes ? random_bytes : std::function<bool(unsigned char*, std::size_t)>(system_random);
  std::string key;
  unsigned char buf[16];
  // One round of 16 bytes can lose more than four to the rejection, so rounds repeat until there
  // are 12 characters. Byte 200 gives 200 % 57 = 29, the letter f; byte 230 is skipped.
  while (key.size() < 12) {
    if (!source(buf, sizeof buf)) return err("no random bytes");
    for (unsigned char b : buf) {
      // 228 = 4 × 57: a byte above it would favour the first characters.
      if (b >= 228 || key.size() == 12) continue;
      key += kPageKeyAlphabet[b % kPageKeyAlphabet.size()];
    }
  }
  return key;
}

// Bytes are gathered first and checked as UTF-8 at the end, because one character can span several
// escapes: %D0%B0 is two bytes but one Cyrillic letter.
std::string form_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      // Both digits must lie inside the text, so a cut-off "%4" at the end stays as typed. "%2F"
      // gives 2 * 16 + 15 = 47, the slash, and the index then skips the two digits.
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return utf8_lossy(bytes);
}

std::optional<std::string> form_value(std::string_view body, std::string_view name) {
  while (true) {
    const auto amp = body.find('&');
    // Splitting comes before decoding, so an escaped & or = inside a value does not cut it. With
    // no & left, amp is npos and substr takes the whole rest.
    const std::string_view pair = body.substr(0, amp);
    const auto eq = pair.find('=');
    // A pair without "=" is no form a browser sends: the search ends there.
    if (eq == std::string_view::npos) return std::nullopt;
    // The first = divides the pair, so "token=a=b" gives "a=b". An empty value comes back as an
    // empty string, not as none.
    if (form_decode(pair.substr(0, eq)) == name) return form_decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) return std::nullopt;
    body.remove_prefix(amp + 1);
  }
}

// The single quote passes through, so the result fits element text and attributes in double
// quotes, which is how the form writes its value attribute.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The bytes are read as unsigned: as signed chars, those of UTF-8 letters would be negative and
// count as below 0x20.
bool has_control_char(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string phone_form_page(UiLang lang) {
  const std::string title = html_escape(tr(lang, "home assistant на деке", "home assistant on the deck"));
  const std::string hint = html_escape(
      tr(lang, "вставьте адрес и долгоживущий токен из профиля home assistant. страница живёт только пока открыта на деке.",
         "paste the address and a long-lived token from your home assistant profile. the page lives only while it "
         "is open on the deck."));
  const std::string address = html_escape(tr(lang, "адрес", "address"));
  const std::string token = html_escape(tr(lang, "токен", "token"));
  const std::string connect = html_escape(tr(lang, "подключить", "connect"));
  const std::string fallback = html_escape(kHaDefaultAddress);

  std::string style = ":root{color-scheme:dark}\n*{box-sizing:border-box}\n";
  style += kFrameStyle;
  style +=
      "color:#7f8b9c;margin:0 0 4px}\n"
      "p{color:#a7b2c2;font-size:13.5px;margin:0 0 20px}\n"
      "label{display:block;font:11px ui-monospace,SFMono-Regular,Menlo,monospace;letter-spacing:.12em;"
      "text-transform:uppercase;color:#7f8b9c;margin:14px 0 6px}\n"
      "input{width:100%;padding:11px 12px;border:1px solid #2a3340;background:#0b0e12;color:#e6ebf2;"
      "font:14px ui-monospace,SFMono-Regular,Menlo,monospace;border-radius:0}\n"
      "input:focus{outline:none;border-color:#6ea8ff}\n"
      "button{margin-top:20px;width:100%;padding:13px;border:1px solid #6ea8ff;background:#6ea8ff;color:#07101c;"
      "font:600 14px ui-monospace,SFMono-Regular,Menlo,monospace;letter-spacing:.08em;text-transform:uppercase;"
      "cursor:pointer;border-radius:0}\n"
      "button:active{background:#9cc2ff}\n"
      ".note{margin:16px 0 0;font-size:12px;color:#7f8b9c}";

  std::string main = "<h1>vantilane</h1>\n<p>" + title + " — " + hint + "</p>\n";
  // An empty action posts to the address the page was loaded from, so the key in the path goes
  // with it.
  main += "<form method=\"post\" action=\"\">\n";
  main += "<label for=\"address\">" + address + "</label>\n";
  main += "<input id=\"address\" name=\"address\" value=\"" + fallback +
          "\" autocomplete=\"off\" spellcheck=\"false\">\n";
  main += "<label for=\"token\">" + token + "</label>\n";
  main += "<input id=\"token\" name=\"token\" type=\"password\" autocomplete=\"off\" spellcheck=\"false\">\n";
  main += "<button type=\"submit\">" + connect + "</button>\n</form>\n";
  main += "<p class=\"note\">" + fallback + "</p>\n";
  return document(title, style, main);
}

std::string phone_result_page(UiLang lang, bool done) {
  const char* colour = done ? "#7ee2a8" : "#ffb37a";
  const std::string heading = html_escape(done ? tr(lang, "готово", "done")
                                               : tr(lang, "нужны и адрес, и токен",
                                                    "the address and the token are both needed"));
  const std::string text = html_escape(done ? tr(lang, "можно закрыть страницу и вернуться к деке.",
                                                 "you can close this page and go back to the deck.")
                                            : tr(lang, "вернитесь назад и заполните оба поля.",
                                                 "go back and fill in both fields."));
  std::string style(kFrameStyle);
  style += "color:";
  style += colour;
  style += ";margin:0 0 8px}\np{color:#a7b2c2;font-size:13.5px;margin:0}";
  return document("vantilane", style, "<h1>" + heading + "</h1>\n<p>" + text + "</p>\n");
}

}  // namespace vtl
