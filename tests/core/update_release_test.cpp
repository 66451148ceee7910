/*
 * Checks the rules that lead from a typed repository address to a release feed, from the feed to
 * one release, and from that release to a file with its checksum, local names and progress
 * caption. Input is handed over as text, numbers and time points instead of being fetched or
 * timed, so results do not depend on a server or on the speed of the machine. Most tests walk a
 * table of cases, while feed() and feed_error() are the two ways into the feed reader, one
 * expecting success and the other failure. Many messages are compared whole, so rewording one in
 * the program means changing it here too.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "update/release.hpp"

using namespace vtl;

namespace {

// Its host and path turn up in the expected error labels and in the fallback page address below.
const UpdateSource kGitea{"https://h.example", "o/r", false};

// Reads a feed that must be good. On failure it records the error and returns an empty release, so
// the caller's checks fail without touching a missing value. The text after << is evaluated only
// when the check fails, so a good result is never asked for its error.
FoundRelease feed(std::string_view body, std::string_view current = "0.7.7") {
  auto r = read_release_feed(kGitea, 200, body, current);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : FoundRelease{};
}

// The counterpart for feeds that must be refused. An unexpected success gives an empty string,
// which also fails the caller's comparison.
std::string feed_error(int status, std::string_view body) {
  auto r = read_release_feed(kGitea, status, body, "0.7.7");
  EXPECT_FALSE(r.ok());
  return r.ok() ? std::string() : r.error();
}

}  // namespace

TEST(UpdateSource, ReadsEveryAddressForm) {
  struct Case {
    std::string text;
    UpdateSource want;
  } cases[] = {
      {"git@H:O/R.git", {"https://H", "O/R", false}},
      {"  H/O/R/releases ", {"https://H", "O/R", false}},
      {"http://H/O/R", {"http://H", "O/R", false}},
      {"ssh://H/O/R", {"https://H", "O/R", false}},
      {"ssh://git@H/O/R", {"https://git@H", "O/R", false}},
      {"HTTPS://H/O/R", {"https://HTTPS:", "H/O", false}},
      {"https://My.GitHub.Local//O//R", {"https://My.GitHub.Local", "O/R", true}},
      {"https://api.github.com/repos/O/R", {"https://github.com", "O/R", true}},
      {"https://API.GitHub.com/O/R", {"https://github.com", "O/R", true}},
      {"https://github.com/O/R", {"https://github.com", "O/R", true}},
      {"https://H/O/R.git.git", {"https://H", "O/R", false}},
      {"https://H/ O / R.git /x/y", {"https://H", "O/R", false}},
      {"a@b@H:O/R", {"https://H", "O/R", false}},
  };
  for (const auto& c : cases) {
    auto r = parse_update_source(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    EXPECT_EQ(*r, c.want) << c.text;
  }
}

TEST(UpdateSource, EmptyTextIsTheBuiltInSource) {
  // Text of nothing but blanks counts as empty, so clearing the setting restores the default.
  for (const char* text : {"", "   \t"}) {
    auto r = parse_update_source(text);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, builtin_update_source());
    EXPECT_FALSE(r->github_type);
  }
}

TEST(UpdateSource, ErrorsNameTheTextAfterTheShortForm) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"git@H", "адрес без пути: git@H"},
      {"https://", "нет имени хоста: https://"},
      {"///", "нет имени хоста: ///"},
      {"https://H/O", "нужен адрес вида https://хост/владелец/репозиторий: https://H/O"},
      {"git@H:O", "нужен адрес вида https://хост/владелец/репозиторий: https://H/O"},
      {"https://H/O/.git", "пустой владелец или репозиторий: https://H/O/.git"},
      {"https://H/ /R", "пустой владелец или репозиторий: https://H/ /R"},
  };
  for (const auto& c : cases) {
    auto r = parse_update_source(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.want);
  }
}

TEST(UpdateSource, LabelAndFeedAddress) {
  // The label drops the scheme but keeps the port. github.com has its feed on a separate API host,
  // while other GitHub-type hosts serve it under /api/v3 on their own. The last case shows that
  // only the label trims trailing slashes; the address joins the base as it stands.
  struct Case {
    UpdateSource source;
    std::string label, url;
  } cases[] = {
      {{"https://H", "O/R", false}, "H · O/R", "https://H/api/v1/repos/O/R/releases?limit=10"},
      {{"http://H:3000", "O/R", false}, "H:3000 · O/R", "http://H:3000/api/v1/repos/O/R/releases?limit=10"},
      {{"https://github.com", "O/R", true}, "github.com · O/R",
       "https://api.github.com/repos/O/R/releases?per_page=10"},
      {{"https://git.github.corp", "O/R", true}, "git.github.corp · O/R",
       "https://git.github.corp/api/v3/repos/O/R/releases?per_page=10"},
      {{"H//", "O/R", false}, "H · O/R", "H///api/v1/repos/O/R/releases?limit=10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(update_source_label(c.source), c.label);
    EXPECT_EQ(release_feed_url(c.source), c.url);
  }
}

TEST(Versions, ParseAndNewer) {
  using V = std::vector<std::uint64_t>;
  // Any run of digits counts as a number, so the 2 in beta2 becomes a fourth part.
  EXPECT_EQ(parse_version(" vV0.7.7-beta2 "), (V{0, 7, 7, 2}));
  EXPECT_EQ(parse_version("v"), V{});
  // A number too large for 64 bits is left out, not clamped, so the parts after it move up one
  // place.
  EXPECT_EQ(parse_version("1.99999999999999999999999.2"), (V{1, 2}));
  EXPECT_EQ(parse_version("18446744073709551615"), (V{18446744073709551615ull}));

  struct Case {
    const char* text;
    bool newer;
  } cases[] = {
      {"0.7.7", false}, {"0.7.7.0", false}, {"0.7.7.1", true}, {"v0.8", true},
      {"0.7.6.9", false}, {"v0.7.7-beta2", true}, {"", false}, {"1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_newer_version(c.text, "0.7.7"), c.newer) << c.text;
}

TEST(ReleaseFeed, ChoosesTheFirstGreatestFinalRelease) {
  // Releases are compared with each other as plain lists, so here 1.0.0 beats 1.0, unlike in the
  // check against the current version. Only a true flag marks a prerelease; the string "yes" does
  // not. If there are only prereleases, the first one that is no draft wins, even over a greater
  // one after it. A missing name falls back to the tag.
  struct Case {
    const char* name;
    std::string body;
    std::string version;
    std::string release_name;
  } cases[] = {
      {"greatest wins over feed order",
       R"([{"tag_name":"v0.8.0","name":"a"},{"tag_name":"v0.9","name":"b"},{"tag_name":"0.8.9"}])", "0.9", "b"},
      {"equal versions keep the earlier",
       R"([{"tag_name":"v1.0","name":"first"},{"tag_name":"1.0","name":"second"}])", "1.0", "first"},
      {"longer list is greater", R"([{"tag_name":"1.0"},{"tag_name":"1.0.0"}])", "1.0.0", "1.0.0"},
      {"drafts and prereleases passed over",
       R"([{"tag_name":"v9","draft":true},{"tag_name":"v8","prerelease":true},{"tag_name":"v1","prerelease":"yes"}])",
       "1", "v1"},
      {"all prereleases: the first non-draft",
       R"([{"tag_name":"v3","draft":true,"prerelease":true},{"tag_name":"v2","prerelease":true},{"tag_name":"v4","prerelease":true}])",
       "2", "v2"},
      {"a non-object counts as a release without fields", R"([5,{"tag_name":"v0.1"}])", "0.1", "v0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FoundRelease r = feed(c.body);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.name, c.release_name);
  }
}

TEST(ReleaseFeed, BuildsTheRecord) {
  // Covers the fallbacks: a null name gives the tag, a missing published_at gives created_at, and
  // a blank html_url gives a page address built from the source.
  const FoundRelease r = feed(R"([{"tag_name":"vV0.8","name":null,"body":"notes","created_at":"2026-01-02T00:00:00Z",
    "html_url":"  ","assets":[
      {"name":"vtl-deck","browser_download_url":"https://h/a","size":12,"digest":"sha256:00"},
      {"name":"","browser_download_url":"https://h/b"},
      {"name":"x","browser_download_url":""},
      {"name":"neg","browser_download_url":"https://h/n","size":-4},
      {"name":"float","browser_download_url":"https://h/f","size":1.5},
      "junk"]}])");
  EXPECT_EQ(r.current, "0.7.7");
  EXPECT_EQ(r.version, "0.8");
  EXPECT_TRUE(r.newer);
  EXPECT_EQ(r.name, "vV0.8");
  EXPECT_EQ(r.notes, "notes");
  EXPECT_EQ(r.published, "2026-01-02T00:00:00Z");
  EXPECT_EQ(r.page_url, "https://h.example/o/r/releases");
  // Entries without a name or an address, and entries that are no objects, are dropped. A negative
  // or fractional size keeps the asset but becomes 0, which means undeclared.
  EXPECT_EQ(r.assets, (std::vector<ReleaseAsset>{{"vtl-deck", "https://h/a", 12, "sha256:00"},
                                                 {"neg", "https://h/n", 0, ""},
                                                 {"float", "https://h/f", 0, ""}}));

  // An empty published_at is still present, so it is kept and created_at is not used. An object
  // where the asset list should be counts as no assets.
  const FoundRelease p = feed(R"([{"tag_name":"0.7.7","published_at":"","created_at":"x","html_url":"https://p",
    "assets":{}}])");
  EXPECT_FALSE(p.newer);
  EXPECT_EQ(p.published, "");
  EXPECT_EQ(p.page_url, "https://p");
  EXPECT_TRUE(p.assets.empty());
}

TEST(ReleaseFeed, Errors) {
  // A long body is cut to 200 characters, of which the last is the ellipsis.
  EXPECT_EQ(feed_error(404, std::string(300, 'x')), "h.example · o/r: HTTP 404: " + std::string(199, 'x') + "…");
  EXPECT_EQ(feed_error(200, "[]"), "на h.example · o/r пока нет релизов");
  // Drafts do not count as releases, so a feed of drafts reads the same as an empty one.
  EXPECT_EQ(feed_error(200, R"([{"tag_name":"v1","draft":true}])"), "на h.example · o/r пока нет релизов");
  EXPECT_EQ(feed_error(200, R"([{"tag_name":"v"}])"), "релиз без tag_name");
  EXPECT_EQ(feed_error(200, R"([{"name":"no tag"}])"), "релиз без tag_name");
  // These are an object in place of a list, cut-off text, an empty body and a web page. Only the
  // prefix is compared, as the rest may come from the JSON parser.
  for (const char* body : {R"({"tag_name":"v1"})", "[", "", "<html>"})
    EXPECT_TRUE(feed_error(200, body).starts_with("релизы: ")) << body;
}

TEST(DeckAsset, Choice) {
  // Only the names affect the choice, so the other fields get fillers.
  auto names = [](std::initializer_list<const char*> list) {
    std::vector<ReleaseAsset> out;
    for (const char* n : list) out.push_back({n, std::string("https://h/") + n, 0, {}});
    return out;
  };
  struct Case {
    std::vector<ReleaseAsset> assets;
    // When this is set, only an AppImage will do: with just an archive and a plain Linux binary on
    // offer, nothing is chosen.
    bool appimage;
    std::optional<std::string> want;
  } cases[] = {
      // The first replaceable file in feed order, whichever kind it is.
      {names({"vtl-deck-x86_64.AppImage", "vtl-deck-linux"}), false, "vtl-deck-x86_64.AppImage"},
      {names({"vtl-deck-linux", "vtl-deck-x86_64.AppImage"}), false, "vtl-deck-linux"},
      {names({"vtl-deck-x86_64.AppImage", "vtl-deck-linux"}), true, "vtl-deck-x86_64.AppImage"},
      {names({"vtl-deck-linux", "vtl-deck-x86_64.AppImage"}), true, "vtl-deck-x86_64.AppImage"},
      // One that says it is for Linux before other names, as long as it can replace the program.
      {names({"vtl-deck", "vtl-deck-x86_64-linux"}), false, "vtl-deck-x86_64-linux"},
      {names({"vtl-deck-linux.tar.gz", "vtl-deck-linux.deb", "vtl-deck"}), false, "vtl-deck"},
      {names({"vtl-deck.tar.gz", "VTL-DECK.deb", "vtl-deck.sha256", "vtl-deck.AppImage.asc", "vtl-deck.AppImage"}),
       false, "vtl-deck.AppImage"},
      {names({"vtl-deck.tar.gz", "vtl-deck-linux"}), true, std::nullopt},
      {names({"vtld-daemon", "daemon.AppImage"}), false, std::nullopt},
      {names({"a/b/..", "x/vtl-deck/", "vtl-deck\\evil", "a/b/vtl-deck"}), false, "a/b/vtl-deck"},
      {{}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = choose_deck_asset(c.assets, c.appimage);
    // The chosen asset keeps its name as the feed gave it, folders included; cutting it down to a
    // file name is a separate step.
    EXPECT_EQ(got ? std::optional(got->name) : std::nullopt, c.want) << c.assets.size() << " " << c.appimage;
  }
}

TEST(UpdateFiles, Names) {
  struct Case {
    // A name without an extension gets .bin before .part, and a leading dot does not start an
    // extension. The backup name replaces the extension, so app.AppImage gives app.old.
    std::string asset, file, part, backup;
  } cases[] = {
      {"vtl-deck", "vtl-deck", "vtl-deck.bin.part", "vtl-deck.old"},
      {"a/b/app.AppImage", "app.AppImage", "app.AppImage.part", "app.old"},
      {".hidden", ".hidden", ".hidden.bin.part", ".hidden.old"},
      {"app.", "app.", "app..part", "app.old"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asset_file_name(c.asset), c.file);
    EXPECT_EQ(partial_file_name(c.file), c.part);
    EXPECT_EQ(backup_file_name(c.file), c.backup);
  }
  // The explicit length keeps the zero byte inside the string; a plain literal would end at x and
  // become a valid name.
  for (const std::string& bad : std::vector<std::string>{"", "a/", "a/.", "..", std::string("x\0y", 3), "a\\b"})
    EXPECT_EQ(asset_file_name(bad), std::nullopt) << bad;
}

TEST(UpdateFiles, Checksums) {
  const std::string hex(64, 'a');
  const std::string upper(64, 'A');
  EXPECT_EQ(sha256_from_digest("sha256:" + upper), hex);
  EXPECT_EQ(sha256_from_digest("sha512:" + hex), std::nullopt);
  // One digit short, 63 instead of 64, so it is refused.
  EXPECT_EQ(sha256_from_digest("sha256:" + hex.substr(1)), std::nullopt);

  // The wanted line comes after junk and another file's sum, has a folder before the name and ends
  // in a carriage return, all of which must be coped with.
  const std::string sums = "junk\n" + std::string(64, 'b') + "  other\n" + hex + " *dist/vtl-deck\r\n";
  EXPECT_EQ(sha256_from_sums(sums, "vtl-deck"), hex);
  EXPECT_EQ(sha256_from_sums(sums, "missing"), std::nullopt);
  // A sum on its own, without a name, is taken for whichever file was asked about.
  EXPECT_EQ(sha256_from_sums(hex + "\n", "vtl-deck"), hex);

  const std::vector<ReleaseAsset> assets{{"vtl-deck", "u", 0, {}}, {"SHA256SUMS", "s", 0, {}},
                                         {"vtl-deck.sha256", "c", 0, {}}};
  // The file's own checksum asset wins over the shared list, even though it comes later in the
  // feed.
  EXPECT_EQ(checksum_asset(assets, assets[0])->name, "vtl-deck.sha256");
  EXPECT_EQ(checksum_asset({assets[0], assets[1]}, assets[0])->name, "SHA256SUMS");
  EXPECT_EQ(checksum_asset({assets[0]}, assets[0]), std::nullopt);
}

TEST(UpdateFiles, ContentLength) {
  EXPECT_EQ(parse_content_length("+12"), 12u);
  EXPECT_EQ(parse_content_length("0"), 0u);
  // Signs other than a plus, trailing blanks, hex and values beyond 64 bits give no length at all,
  // not a partial one.
  for (const char* bad : {"", "+", "-1", "1 ", "0x10", "99999999999999999999"})
    EXPECT_EQ(parse_content_length(bad), std::nullopt) << bad;
}

TEST(DownloadProgress, Sampling) {
  using namespace std::chrono;
  const steady_clock::time_point t0{};
  DownloadRate rate;
  // The first sample only sets the starting point; a speed needs two.
  sample_download(rate, 1000, 0, t0);
  EXPECT_EQ(rate.speed, 0);

  sample_download(rate, 999999, 0, t0 + 300ms);  // too soon: the old sample stays
  EXPECT_EQ(rate.speed, 0);
  EXPECT_EQ(rate.sample->first, 1000u);

  // Measured from the sample at t0, this is 100000 bytes in 0.5 s, or 200000 per second. The
  // 200000 bytes left then take 1 second.
  sample_download(rate, 1000 + 100000, 1000 + 300000, t0 + 500ms);
  EXPECT_DOUBLE_EQ(rate.speed, 200000);
  EXPECT_TRUE(rate.eta_shown);
  EXPECT_DOUBLE_EQ(rate.eta_secs, 1.0);

  sample_download(rate, 101000 + 50000, 301000, t0 + 1000ms);
  // The new reading is 50000 bytes in 0.5 s, or 100000 per second. It is blended with the old
  // speed, giving 160000.
  EXPECT_DOUBLE_EQ(rate.speed, 0.6 * 200000 + 0.4 * 100000);

  // A count below the last sample means that the download began again, so speed and estimate are
  // dropped and sampling restarts from 10.
  sample_download(rate, 10, 301000, t0 + 1100ms);  // restarted counter
  EXPECT_EQ(rate.speed, 0);
  EXPECT_FALSE(rate.eta_shown);
  EXPECT_EQ(rate.sample->first, 10u);

  DownloadRate back;
  sample_download(back, 0, 10, t0 + 1s);
  sample_download(back, 5000, 10, t0);  // clock went backwards: D = 0
  EXPECT_EQ(back.speed, 0);
}

TEST(DownloadProgress, ByteSizesAndCaption) {
  // The unit is chosen before rounding, so one byte short of a megabyte shows as 1024.0 KB.
  struct Size {
    std::uint64_t n;
    const char* want;
  } sizes[] = {{0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
               {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {13107200, "12.5 MB"}};
  for (const auto& s : sizes) EXPECT_EQ(format_byte_size(s.n), s.want);

  DownloadRate rate;
  rate.speed = 1.2 * 1048576;
  rate.eta_shown = true;
  rate.eta_secs = 14.2;
  // 13107200 of 31457280 is 41.67 percent, cut to 41, while the 14.2 seconds left are rounded up
  // to 15.
  EXPECT_EQ(download_caption(13107200, 31457280, rate, "of", "about"), "41% · 12.5 MB of 30.0 MB · 1.2 MB/s · about 0:15");

  DownloadRate slow;
  // This speed is too low to be shown, so it is missing from the captions that follow.
  slow.speed = 1023;
  EXPECT_EQ(download_caption(5000, 0, slow, "of", "about"), "4.9 KB");
  // 70 of 50 bytes would be 140 percent, so the figure is held at 100.
  EXPECT_EQ(download_caption(70, 50, slow, "of", "about"), "100% · 70 B of 50 B");
  slow.eta_shown = true;
  slow.eta_secs = -3;
  EXPECT_EQ(download_caption(0, 0, slow, "из", "ещё"), "0 B · ещё 0:00");
  // Rounded up, this is 3601 seconds. Minutes run on past 59 instead of turning into hours.
  slow.eta_secs = 3600.5;
  EXPECT_EQ(download_caption(0, 0, slow, "of", "about"), "0 B · about 60:01");
}
