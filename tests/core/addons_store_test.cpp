/*
 * Covers the way from a store's address to a downloaded package: the address is cleaned, candidate
 * catalogue addresses are tried in turn, the reply is parsed into entries with full links, and a
 * link is downloaded. The link and shape tests work on strings alone, while the fetch and download
 * tests talk to local servers that answer 404 for paths not set. Some cases count the requests
 * those servers saw, so a change in the order or number of tries breaks them. The redirect test
 * drives the HTTP agent directly, between an https and an http host.
 */
#include <gtest/gtest.h>

#include <string>

#include "addons/store_catalog.hpp"
#include "api/http_agent.hpp"
#include "support/fake_store.hpp"
#include "support/loopback_http.hpp"
#include "support/release_host.hpp"

namespace vtl {
namespace {

using test::FakeStore;
using test::StoreReply;

TEST(StoreLinks, JoinAndNameFromLink) {
  // A base ending in .json stands for a file, and links resolve beside it; the other bases are
  // taken as folders, however many slashes end them. So "../x.zip" against /store/repo.json starts
  // in /store/ and gives /x.zip. A link with two leading slashes names a host and takes the base's
  // scheme, an empty link gives the base, and a scheme other than http or https gives an empty
  // string.
  struct Join {
    const char* base;
    const char* link;
    const char* want;
  } joins[] = {
      {"http://s/store", "repo.json", "http://s/store/repo.json"},
      {"http://s/store//", "a/b.zip", "http://s/store/a/b.zip"},
      {"http://s/store/repo.json", "extensions/x.vtladdon", "http://s/store/extensions/x.vtladdon"},
      {"http://s/store/repo.json", "../x.zip", "http://s/x.zip"},
      {"http://s/store", "/x.zip", "http://s/x.zip"},
      {"http://s/store", "//cdn/b.zip", "http://cdn/b.zip"},
      {"http://s/store", "Clock Pack.vtladdon", "http://s/store/Clock%20Pack.vtladdon"},
      {"http://s", "  https://cdn/x.zip?a=1  ", "https://cdn/x.zip?a=1"},
      {"http://s", "HTTPS://cdn/x.zip", "https://cdn/x.zip"},
      {"http://s/", "", "http://s/"},
      {"http://s", "ftp://cdn/x.zip", ""},
      {"http://s", "file:///etc/passwd", ""},
  };
  for (const auto& j : joins) EXPECT_EQ(join_store_url(j.base, j.link), j.want) << j.base << " + " << j.link;

  // The name is the last part of the link without query, fragment and one known ending, so
  // "a.json.zip" loses only ".zip". Endings are matched by case, which leaves "A.ZIP" whole. When
  // nothing remains the name is "addon".
  struct Name {
    const char* link;
    const char* want;
  } names[] = {
      {"https://h/p/a.zip?x=1", "a"},         {"https://h/p/Clock Pack.vtladdon#top", "Clock Pack"},
      {"https://h/p/.vtladdon", "addon"}, {"https://h/p/x.vtladdon", "x"},
      {"https://h/theme.css/", "theme"},      {"https://h/a.json.zip", "a.json"},
      {"https://h/", "h"},                    {"/", "addon"},
      {"", "addon"},                          {"plain", "plain"},
      {"https://h/A.ZIP", "A.ZIP"},
  };
  for (const auto& n : names) EXPECT_EQ(addon_name_from_link(n.link), n.want) << n.link;
}

TEST(StoreLinks, BaseAndCandidates) {
  EXPECT_EQ(*store_base("  http://h/store/  "), "http://h/store");
  // The scheme must be in small letters here, unlike in a link, where join_store_url takes
  // capitals and lowers them.
  for (const char* bad : {"ftp://h", "h/store", "HTTPS://h", ""})
    EXPECT_EQ(store_base(bad).error(), "адрес магазина должен начинаться с http:// или https://") << bad;
  // The order matters: fetching tries these from the first on and stops at the one that reads. An
  // address that itself ends in .json is tried alone.
  EXPECT_EQ(store_candidates("http://h/store"),
            (std::vector<std::string>{"http://h/store/repo.json", "http://h/store/index.json",
                                      "http://h/store/api/v1/addons.json", "http://h/store/addons.json"}));
  EXPECT_EQ(store_candidates("http://h/cat.json"), std::vector<std::string>{"http://h/cat.json"});
}

TEST(StoreCatalogShapes, ArrayObjectAndExtensionsGiveTheSameEntries) {
  const std::string base = "http://h/s";
  // The entries leave out different things. An id without a url leads to
  // extensions/weather.vtladdon, a url without an id lends the id from its file name, an empty
  // entry becomes "addon", and a missing name falls back to the id. The last entry is in array
  // form, id then name.
  const std::string entries = R"([{"id":"weather"},{"url":"packages/clock-pack.vtladdon"},{},
      {"url":" https://cdn/a.zip?x=1 ", "sha256":"AB"}, ["w2","Weather Two"]])";
  for (const std::string& text :
       {entries, R"({"name":"  ","addons":)" + entries + "}", R"({"extensions":)" + entries + "}"}) {
    auto c = parse_store_catalog(text, base);
    ASSERT_TRUE(c) << c.error();
    // None of the three texts gives a usable name, the blank one included, so the address stands
    // in.
    EXPECT_EQ(c->name, base);
    ASSERT_EQ(c->entries.size(), 5u);
    const auto& e = c->entries;
    EXPECT_EQ(e[0].id, "weather");
    EXPECT_EQ(e[0].name, "weather");
    EXPECT_EQ(e[0].url, "http://h/s/extensions/weather.vtladdon");
    EXPECT_EQ(e[1].id, "clock-pack");
    EXPECT_EQ(e[1].name, "clock-pack");
    EXPECT_EQ(e[1].url, "http://h/s/packages/clock-pack.vtladdon");
    EXPECT_EQ(e[2].id, "addon");
    EXPECT_EQ(e[2].url, "http://h/s/extensions/addon.vtladdon");
    EXPECT_EQ(e[3].id, "a");
    // The link loses the spaces around it but keeps its query, which the id above drops. The
    // checksum keeps its capitals.
    EXPECT_EQ(e[3].url, "https://cdn/a.zip?x=1");
    EXPECT_EQ(e[3].sha256, "AB");
    EXPECT_EQ(e[4].id, "w2");
    EXPECT_EQ(e[4].name, "Weather Two");
  }
  EXPECT_EQ(parse_store_catalog(R"({"name":"My Store","addons":[]})", base)->name, "My Store");
}

TEST(StoreCatalogShapes, ErrorTexts) {
  const std::string base = "http://h";
  // An addons value of the wrong type reads the same as a missing one. A fault inside an entry and
  // a fault in the catalogue's own JSON get different prefixes, and a single bad entry refuses the
  // whole catalogue.
  struct Case {
    const char* text;
    const char* starts;
  } cases[] = {
      {R"({"addons":{}})", "в каталоге нет поля addons"},
      {R"({"name":"x"})", "в каталоге нет поля addons"},
      {R"("text")", "каталог должен быть объектом или списком"},
      {R"([{"id":"a","version":2}])", "элемент каталога: invalid type: integer `2`"},
      {R"([{"id":"a","id":"b"}])", "элемент каталога: duplicate field `id`"},
      {R"([{"id":null}])", "элемент каталога: invalid type: null"},
      {R"([5])", "элемент каталога: invalid type: integer `5`, expected struct CatalogEntry"},
      {R"([] x)", "каталог: "},
      {R"([)", "каталог: "},
  };
  for (const auto& c : cases) {
    auto r = parse_store_catalog(c.text, base);
    ASSERT_FALSE(r) << c.text;
    // Only the start is compared, so the parser's wording after it may change freely.
    EXPECT_TRUE(r.error().starts_with(c.starts)) << c.text << " -> " << r.error();
  }
}

TEST(FetchStoreCatalog, FallsThroughCandidatesAndSendsHeaders) {
  FakeStore store;
  store.set("/s/index.json", {200, R"({"name":"Fake","addons":[{"id":"a"}]})", {}});
  auto c = fetch_store_catalog(store.url("/s/"));
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->name, "Fake");
  // The address is kept without its last slash, and the entry links are joined to that form.
  EXPECT_EQ(c->url, store.url("/s"));
  ASSERT_EQ(c->entries.size(), 1u);
  EXPECT_EQ(c->entries[0].url, store.url("/s/extensions/a.vtladdon"));
  const auto seen = store.requests();
  // repo.json gave 404 and index.json could be read, so the two later candidates are not asked.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/s/repo.json");
  EXPECT_EQ(seen[1].path, "/s/index.json");
  for (const auto& r : seen) {
    EXPECT_EQ(r.accept, "application/json, text/plain");
    EXPECT_EQ(r.user_agent, std::string(kUserAgent));
  }
}

// Added by the address of its catalogue file, a store's relative links
// lead next to that file, where its packages are.
TEST(FetchStoreCatalog, LinksOfACatalogueFileAddressLeadBesideIt) {
  FakeStore store;
  store.set("/store/repo.json", {200, R"([{"id":"x"},{"url":"packages/y.vtladdon"}])", {}});
  // Each body ends in its entry's id, so the loop below can tell that every link led to its own
  // package. An id starting with a letter from a to f would not work in this literal, as the \x06
  // escape would take that letter in as another hex digit.
  store.set("/store/extensions/x.vtladdon", {200, "PK\x05\x06x", {}});
  store.set("/store/packages/y.vtladdon", {200, "PK\x05\x06y", {}});
  auto c = fetch_store_catalog(store.url("/store/repo.json"));
  ASSERT_TRUE(c) << c.error();
  ASSERT_EQ(c->entries.size(), 2u);
  EXPECT_EQ(c->entries[0].url, store.url("/store/extensions/x.vtladdon"));
  for (const CatalogEntry& e : c->entries) {
    auto package = download_addon_package(e.url);
    ASSERT_TRUE(package) << package.error();
    EXPECT_EQ(*package, "PK\x05\x06" + e.id);
  }
}

TEST(FetchStoreCatalog, ReportsOnlyTheFirstCandidatesError) {
  FakeStore store;
  // The candidates fail in different ways: two with 404, index.json for having no addons field and
  // addons.json as broken JSON. All four are asked, yet the message carries the first failure
  // alone.
  store.set("/s/index.json", {200, "{}", {}});
  store.set("/s/addons.json", {200, "[", {}});
  auto c = fetch_store_catalog(store.url("/s"));
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), "не удалось прочитать каталог " + store.url("/s") + " (" + store.url("/s/repo.json") + ": HTTP 404)");
  EXPECT_EQ(store.requests().size(), 4u);

  // A bare .json address is the only candidate; a store nobody answers.
  const std::string dead = "http://127.0.0.1:" + std::to_string(test::closed_loopback_port()) + "/cat.json";
  auto d = fetch_store_catalog(dead);
  ASSERT_FALSE(d);
  EXPECT_TRUE(d.error().starts_with("не удалось прочитать каталог " + dead + " (" + dead + ": ")) << d.error();
}

TEST(FetchStoreCatalog, BodyErrorsRecordedAsTheClientGivesThem) {
  FakeStore store;
  store.set("/big/repo.json", {200, std::string(kMaxCatalogBytes + 1, ' '), {}});
  auto big = fetch_store_catalog(store.url("/big"));
  ASSERT_FALSE(big);
  // A body over the limit is reported without the candidate's address, unlike the 404 above, which
  // has it in front.
  EXPECT_EQ(big.error().find(store.url("/big/repo.json")), std::string::npos) << big.error();

  // JSON allows spaces before a value, so this is a valid empty catalogue of exactly the limit:
  // kMaxCatalogBytes - 2 spaces and two brackets. It also shows that a store with no entries is
  // not an error.
  store.set("/ok/repo.json", {200, std::string(kMaxCatalogBytes - 2, ' ') + "[]", {}});
  EXPECT_TRUE(fetch_store_catalog(store.url("/ok")));
}

TEST(FetchStoreCatalog, FollowsRedirectsToAnotherPort) {
  FakeStore store, mirror;
  mirror.set("/cat.json", {200, R"([{"id":"m"}])", {}});
  store.set("/s/repo.json", {302, "", {{"Location", mirror.url("/cat.json")}}});
  auto c = fetch_store_catalog(store.url("/s"));
  ASSERT_TRUE(c) << c.error();
  ASSERT_EQ(c->entries.size(), 1u);
  EXPECT_EQ(c->entries[0].url, store.url("/s/extensions/m.vtladdon"));  // relative to the address asked
}

// Store requests follow redirects, but a store reached over https is never
// handed on to plain http, where its reply could be changed on the way.
TEST(StoreRedirects, HttpsNeverDropsToHttp) {
  test::TestCa ca;
  // The host given the test CA serves https, the other one plain http.
  test::ReleaseHost secure(&ca), plain;
  plain.put("/cat.json", {R"([{"id":"m"}])"});
  secure.put("/cat.json", {R"([{"id":"s"}])"});
  secure.put("/down", {"", true, plain.url("/cat.json")});
  secure.put("/across", {"", true, secure.url("/cat.json")});
  const HttpAgent agent(std::chrono::seconds(10));
  auto get = [&](const std::string& url) {
    HttpRequest r;
    r.url = url;
    // Well above the single hop used here, so this limit cannot be what stops /down.
    r.max_redirects = 10;
    // Lets the agent check the secure host's certificate, which comes from the test's own CA.
    r.ca_file = ca.ca_file().string();
    return agent.perform(r);
  };
  // A redirect from https to https works, so the failure below comes from the change of scheme and
  // not from redirects as such.
  const HttpReply across = get(secure.url("/across"));
  EXPECT_EQ(across.status, 200) << across.error;
  EXPECT_EQ(across.body, R"([{"id":"s"}])");

  const HttpReply down = get(secure.url("/down"));
  EXPECT_TRUE(down.failed());
  EXPECT_NE(down.body, R"([{"id":"m"}])");
  // The redirect has to be refused before the next request goes out: the plain host is not even
  // asked.
  EXPECT_EQ(plain.hits("/cat.json"), 0);
}

TEST(DownloadAddonPackage, StatusSizeAndNoReply) {
  FakeStore store;
  store.set("/p.zip", {200, "PK\x05\x06", {}});
  // The limit is inclusive: a body of exactly kMaxPackageDownloadBytes passes and one byte more
  // fails. The passing body is nothing but 'x', so the download does not check that it got a zip;
  // that is left to whoever opens the package.
  store.set("/big.zip", {200, std::string(kMaxPackageDownloadBytes + 1, 'x'), {}});
  store.set("/full.zip", {200, std::string(kMaxPackageDownloadBytes, 'x'), {}});
  EXPECT_EQ(*download_addon_package(store.url("/p.zip")), "PK\x05\x06");
  // The error starts with the package's address, here as well as when the size is at fault or
  // nobody answers.
  EXPECT_EQ(download_addon_package(store.url("/gone.zip")).error(), store.url("/gone.zip") + ": HTTP 404");
  auto big = download_addon_package(store.url("/big.zip"));
  ASSERT_FALSE(big);
  EXPECT_TRUE(big.error().starts_with(store.url("/big.zip") + ": ")) << big.error();
  EXPECT_EQ(download_addon_package(store.url("/full.zip"))->size(), kMaxPackageDownloadBytes);
  const std::string dead = "http://127.0.0.1:" + std::to_string(test::closed_loopback_port()) + "/p.zip";
  EXPECT_TRUE(download_addon_package(dead).error().starts_with(dead + ": "));
}

}  // namespace
}  // namespace vtl
