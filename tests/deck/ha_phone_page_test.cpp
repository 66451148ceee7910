/*
 * Checks the helpers behind the phone page: drawing its random key, decoding the posted form,
 * escaping text for HTML, spotting control characters and building the form and result pages. The
 * helpers are called directly, with no server or deck, and the tests share no state. Randomness is
 * the one outside input, and a scripted byte source replaces it where an exact key is expected.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ha/phone_page.hpp"

namespace vtl {
namespace {

TEST(PhonePage, KeyAlphabetAndRejection) {
  // Letters and digits make 62 characters, and dropping the five below leaves 57. The set has to
  // be the same size, since a repeated character would come up more often than the rest.
  EXPECT_EQ(kPageKeyAlphabet.size(), 57u);
  EXPECT_EQ(std::set<char>(kPageKeyAlphabet.begin(), kPageKeyAlphabet.end()).size(), 57u);
  for (char gone : {'I', 'O', 'l', '0', '1'}) EXPECT_EQ(kPageKeyAlphabet.find(gone), std::string_view::npos) << gone;

  // Bytes of 228 and above are drawn again, so a source that gives them
  // first yields the characters of the later bytes.
  std::vector<unsigned char> script = {255, 228, 0, 56, 57, 227, 113, 114, 170, 171, 1, 2, 3, 4, 5, 6};
  // 228 is 4 * 57, so each character has exactly four accepted bytes and none is favoured. The
  // character is the byte modulo 57: 227 - 171 = 56 gives '9', and 171 gives 'A'.
  auto key = random_page_key([&](unsigned char* out, std::size_t n) {
    // Each call starts the script over, so the expected key needs its 14 bytes, two refused and
    // twelve used, from a single call.
    for (std::size_t i = 0; i < n; ++i) out[i] = script[i % script.size()];
    return true;
  });
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, "A9A99A9ABCDE");

  // A failing source must give no key at all, not a short or predictable one.
  EXPECT_FALSE(random_page_key([](unsigned char*, std::size_t) { return false; }));

  std::map<char, int> seen;
  for (int i = 0; i < 200; ++i) {
    auto k = random_page_key();
    ASSERT_TRUE(k);
    ASSERT_EQ(k->size(), 12u);
    for (char c : *k) {
      EXPECT_NE(kPageKeyAlphabet.find(c), std::string_view::npos);
      ++seen[c];
    }
  }
  // 200 keys hold 2400 characters, about 42 for each of the 57, so a sound source practically
  // cannot miss this bound.
  EXPECT_GT(seen.size(), 50u);
}

TEST(PhonePage, FormDecoding) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a+b", "a b"},          {"%2B", "+"},          {"http%3A%2F%2Fha%3A8123", "http://ha:8123"},
      {"100%", "100%"},        {"%4", "%4"},          {"%zz", "%zz"},
      {"%e2%9c%93", "✓"},      {"%ff", "\xef\xbf\xbd"}, {"%%41", "%A"},
      {"", ""},
  };
  // A percent sign without two hex digits stays as it is and decoding resumes right after it, so
  // "%%41" gives "%A". Bytes that are not valid UTF-8 become U+FFFD.
  for (const Case& c : cases) EXPECT_EQ(form_decode(c.in), c.out) << c.in;

  struct Field {
    const char* body;
    const char* name;
    std::optional<std::string> value;
  } fields[] = {
      {"address=http%3A%2F%2Fha&token=a+b", "address", "http://ha"},
      {"address=http%3A%2F%2Fha&token=a+b", "token", "a b"},
      {"address=first&address=second", "address", "first"},
      {"junk&address=a&token=b", "address", std::nullopt},
      {"address=a&junk&token=b", "address", "a"},
      {"address=a&junk&token=b", "token", std::nullopt},
      {"tok%65n=x", "token", "x"},
      {"token", "token", std::nullopt},
      {"token=", "token", ""},
      {"token=a=b", "token", "a=b"},
      {"", "token", std::nullopt},
  };
  // The first match wins, and a piece without '=' ends the search: fields before it are found,
  // those after it are not. An empty value is still a value, distinct from nullopt.
  for (const Field& f : fields) EXPECT_EQ(form_value(f.body, f.name), f.value) << f.body;
}

TEST(PhonePage, EscapingAndControlCharacters) {
  // The apostrophe is left alone, so escaped text belongs only in double-quoted attributes or
  // element content.
  EXPECT_EQ(html_escape(R"(<a href="x">&'</a>)"), "&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
  // Escaping is not idempotent, so each text must pass through it exactly once.
  EXPECT_EQ(html_escape("&amp;"), "&amp;amp;");
  EXPECT_TRUE(has_control_char("a\nb"));
  // The explicit length keeps the NUL inside the string; a plain literal would end at it.
  EXPECT_TRUE(has_control_char(std::string("a\0b", 3)));
  EXPECT_TRUE(has_control_char("a\x7f"));
  EXPECT_FALSE(has_control_char("inner spaces stay"));
  // UTF-8 bytes above 0x7f must not count as control characters, even where char is signed and
  // they compare below 0x20.
  EXPECT_FALSE(has_control_char("тест\u00a0ok"));
}

TEST(PhonePage, PagesFollowTheLanguageAndEscapeTheirTexts) {
  const std::string en = phone_form_page(UiLang::English);
  for (const char* part : {"<html lang=\"ru\">", "<title>home assistant on the deck</title>",
                           "<form method=\"post\" action=\"\">", "name=\"address\"", "value=\"http://homeassistant.local:8123\"",
                           "type=\"password\"", "autocomplete=\"off\"", "spellcheck=\"false\"", ">connect</button>",
                           "<p class=\"note\">http://homeassistant.local:8123</p>", "color-scheme:dark",
                           "home assistant on the deck — paste the address and a long-lived token from your home "
                           "assistant profile. the page lives only while it is open on the deck.</p>"})
    EXPECT_NE(en.find(part), std::string::npos) << part;
  EXPECT_NE(phone_form_page(UiLang::Russian).find("<title>home assistant на деке</title>"), std::string::npos);

  const std::string done = phone_result_page(UiLang::English, true);
  EXPECT_NE(done.find("<title>vantilane</title>"), std::string::npos);
  EXPECT_NE(done.find("#7ee2a8"), std::string::npos);
  EXPECT_NE(done.find("<h1>done</h1>"), std::string::npos);
  const std::string missing = phone_result_page(UiLang::Russian, false);
  EXPECT_NE(missing.find("#ffb37a"), std::string::npos);
  EXPECT_NE(missing.find("<h1>нужны и адрес, и токен</h1>"), std::string::npos);
  EXPECT_NE(missing.find("<p>вернитесь назад и заполните оба поля.</p>"), std::string::npos);
}

}  // namespace
}  // namespace vtl
