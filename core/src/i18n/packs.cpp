/*
 * Reads language pack files into a mutex-guarded registry and answers text lookups from the active
 * pack. A reload lists the folder, parses each file, refuses repeated codes and sorts by name
 * before it takes the lock, then swaps the result in. Selecting copies a pack out of the loaded
 * list, so loading has to come first. Pack texts go through a pool that lasts the whole run, which
 * lets a lookup return a bare pointer after the lock is released. The remaining code writes a
 * template for translators.
 */
#include "i18n/packs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <toml++/toml.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unordered_set>

#include "i18n/uk_table.hpp"
#include "util/guarded.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// The mutex guards the other three fields. The active pack is a copy, not a pointer into the list,
// so replacing the list cannot leave it dangling.
struct LangRegistry {
  PoisonMutex mutex;
  std::vector<LangPack> packs;
  std::vector<std::string> errors;
  std::optional<LangPack> active;
};

// Never destroyed: detached workers may call tr() while the process exits.
LangRegistry& registry() {
  static LangRegistry& reg = *new LangRegistry;
  return reg;
}

// Pack texts handed out by tr() must outlive every reload, so each distinct
// text is kept once for the whole run; reloading the same pack adds nothing.
std::string_view intern(std::string_view text) {
  static std::mutex& mutex = *new std::mutex;
  static auto& pool = *new std::unordered_set<std::string>;
  std::lock_guard lock(mutex);
  // Elements of an unordered_set stay put when it rehashes and nothing is erased here, so the
  // returned view stays valid while the pool grows.
  return *pool.emplace(text).first;
}

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

Result<std::string> read_pack_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return err(errno_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    int e = errno;
    ::close(fd);
    return err(errno_text(e));
  }
  // Refuses an oversized file before reading any of it; a file of exactly 8388608 bytes still
  // passes.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxLangPackBytes) {
    ::close(fd);
    return err("file too large (" + std::to_string(st.st_size) + " bytes, at most " +
               std::to_string(kMaxLangPackBytes) + ")");
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal is repeated, not reported as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return err(errno_text(e));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxLangPackBytes) {  // grew while being read
      ::close(fd);
      return err("file too large (more than " + std::to_string(kMaxLangPackBytes) + " bytes)");
    }
  }
  ::close(fd);
  // Checked on the whole text, since a 64 KiB chunk may end in the middle of a multi-byte
  // character.
  if (!is_valid_utf8(bytes)) return err("stream did not contain valid UTF-8");
  return bytes;
}

// "TOML parse error at line L, column C", the offending line with a caret
// under the spot, then the message.
std::string toml_error_text(std::string_view doc, const toml::source_position& pos, std::string_view message) {
  // Line numbers start at 1, so 0 means there is no position to quote.
  if (pos.line == 0) return std::string(message);
  std::size_t start = 0;
  for (toml::source_index l = 1; l < pos.line && start != std::string_view::npos; ++l) {
    start = doc.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  std::string_view line;
  if (start != std::string_view::npos && start <= doc.size()) {
    line = doc.substr(start);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  const std::string num = std::to_string(pos.line);
  const std::string gutter(num.size(), ' ');
  std::string out = "TOML parse error at line " + num + ", column " + std::to_string(pos.column) + "\n";
  out += gutter + " |\n";
  out += num + " | " + std::string(line) + "\n";
  out += gutter + " | " + std::string(pos.column > 0 ? pos.column - 1 : 0, ' ') + "^\n";
  out += message;
  return out;
}

const char* type_name(toml::node_type t) {
  switch (t) {
    case toml::node_type::table: return "table";
    case toml::node_type::array: return "array";
    case toml::node_type::string: return "string";
    case toml::node_type::integer: return "integer";
    case toml::node_type::floating_point: return "float";
    case toml::node_type::boolean: return "boolean";
    case toml::node_type::date: return "date";
    case toml::node_type::time: return "time";
    case toml::node_type::date_time: return "date-time";
    default: return "nothing";
  }
}

// The string value of an optional top-level key; a value of another type
// fails the whole file.
Result<std::string> optional_string(std::string_view doc, const toml::table& root, std::string_view key) {
  const toml::node* node = root.get(key);
  // A missing key looks the same as an empty string, so the caller's fallbacks cover both.
  if (node == nullptr) return std::string();
  if (const auto* s = node->as_string()) return s->get();
  return err(toml_error_text(doc, node->source().begin,
                             "invalid type: " + std::string(type_name(node->type())) + ", expected a string for `" +
                                 std::string(key) + "`"));
}

std::string unicode_upper(std::string_view text) {
  std::string out;
  // The root locale keeps the result, and so the pack order, independent of the system language;
  // Turkish rules, for instance, upper-case "i" differently.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool is_code_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

// Every check that can fail comes before the first call of keep, so a refused file adds nothing to
// the pool.
Result<LangPack> parse_lang_pack(std::string_view doc, std::string_view stem, KeepText keep) {
  toml::table root;
  try {
    root = toml::parse(doc);
  } catch (const toml::parse_error& e) {
    return err(toml_error_text(doc, e.source().begin, e.description()));
  }

  auto code_v = optional_string(doc, root, "code");
  if (!code_v) return err(code_v.error());
  auto name_v = optional_string(doc, root, "name");
  if (!name_v) return err(name_v.error());
  auto author_v = optional_string(doc, root, "author");
  if (!author_v) return err(author_v.error());

  const toml::table* strings = nullptr;
  if (const toml::node* node = root.get("strings")) {
    strings = node->as_table();
    if (strings == nullptr)
      return err(toml_error_text(doc, node->source().begin,
                                 "invalid type: " + std::string(type_name(node->type())) +
                                     ", expected a table for `strings`"));
    // One value of another type refuses the whole file; the copying loop below relies on this when
    // it dereferences as_string().
    for (auto&& [key, value] : *strings)
      if (!value.is_string())
        return err(toml_error_text(doc, value.source().begin,
                                   "invalid type: " + std::string(type_name(value.type())) +
                                       ", expected a string in `strings`"));
  }

  LangPack pack;
  std::string code(trim(*code_v));
  // With no code in the text, a file named "PL.toml" gets the code "pl". The fallback passes the
  // same character check as a written code.
  if (code.empty()) code = trim(utf8_lossy(stem));
  if (code.empty()) return err("no code");
  code = ascii_lower(code);
  if (!std::all_of(code.begin(), code.end(), is_code_char)) return err("bad code: " + code);
  pack.code = std::move(code);

  pack.name = trim(*name_v);
  // A nameless pack with the code "pl" is listed as "PL".
  if (pack.name.empty()) pack.name = ascii_upper(pack.code);
  pack.author = trim(*author_v);

  if (strings != nullptr) {
    pack.texts.reserve(strings->size());
    for (auto&& [key, value] : *strings) {
      std::string_view k = trim(key.str());
      std::string_view v = trim(value.as_string()->get());
      // A blank translation is left out, so a lookup misses it and can go on to the next choice.
      if (k.empty() || v.empty()) continue;
      pack.texts.emplace(keep(k), keep(v));
    }
  }
  // Counts only what was kept: a template nobody has filled in gives 0.
  pack.count = pack.texts.size();
  return pack;
}

namespace {

// One pack file; the error is the message without the path.
Result<LangPack> load_pack(const fs::path& path) {
  auto bytes = read_pack_file(path);
  if (!bytes) return err(bytes.error());
  return parse_lang_pack(*bytes, path.stem().native(), intern);
}

std::vector<LangPackSummary> summaries_of(const std::vector<LangPack>& packs) {
  std::vector<LangPackSummary> out;
  out.reserve(packs.size());
  for (const LangPack& p : packs) out.push_back({p.code, p.name, p.author, p.count});
  return out;
}

// Pack files of the folder in byte order of their names, or nothing when
// the folder cannot be listed.
std::optional<std::vector<fs::path>> pack_files(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::vector<fs::path> files;
  // An error while stepping ends the listing but keeps the files found so far.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    std::error_code sec;
    // status follows symbolic links, so a link to a regular file counts as a pack.
    if (!fs::is_regular_file(fs::status(p, sec)) || sec) continue;
    if (ascii_lower(p.extension().native()) != ".toml") continue;
    files.push_back(p);
  }
  // The order decides which of two files with the same code is loaded, as the reload keeps the
  // first.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
  return files;
}

std::string normalise_code(std::string_view code) { return ascii_lower(trim(code)); }

}  // namespace

fs::path lang_pack_dir() { return config_dir() / "lang"; }

std::vector<LangPackSummary> reload_lang_packs() {
  LangRegistry& reg = registry();
  auto files = pack_files(lang_pack_dir());
  // This also forgets the active pack, so a later successful reload does not bring it back; it has
  // to be selected again.
  if (!files) {
    PoisonMutex::Lock lock(reg.mutex);
    if (lock.ok()) {
      reg.packs.clear();
      reg.errors.clear();
      reg.active.reset();
    }
    return {};
  }

  std::vector<LangPack> packs;
  std::vector<std::string> errors;
  for (const fs::path& path : *files) {
    auto pack = load_pack(path);
    if (!pack) {
      errors.push_back(path.string() + ": " + pack.error());
      continue;
    }
    // Codes are already lower-case here. If "PL.toml" and "pl.toml" both lack a code, the first in
    // byte order is kept and the second becomes an error.
    auto same = [&](const LangPack& p) { return p.code == pack->code; };
    if (std::any_of(packs.begin(), packs.end(), same)) {
      errors.push_back(path.string() + ": повторяется код " + pack->code);
      continue;
    }
    packs.push_back(std::move(*pack));
  }

  std::vector<std::string> keys;
  keys.reserve(packs.size());
  // Each name is upper-cased once, and indices are sorted instead of packs, so that keys[i] keeps
  // belonging to packs[i]. The stable sort leaves packs of equal name in file order.
  for (const LangPack& p : packs) keys.push_back(unicode_upper(p.name));
  std::vector<std::size_t> order(packs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<LangPack> sorted;
  sorted.reserve(packs.size());
  for (std::size_t i : order) sorted.push_back(std::move(packs[i]));

  // Taken before the packs are moved into the registry, and returned even when the lock is not ok
  // and the registry stays as it was.
  std::vector<LangPackSummary> summaries = summaries_of(sorted);

  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok()) return summaries;
  // Has to run before the assignments below: it needs the old active code and the new list before
  // that is moved away. If the code is gone, no pack stays active.
  std::optional<LangPack> active;
  if (reg.active)
    for (const LangPack& p : sorted)
      if (p.code == reg.active->code) active = p;
  reg.packs = std::move(sorted);
  reg.errors = std::move(errors);
  reg.active = std::move(active);
  return summaries;
}

std::vector<LangPackSummary> list_lang_packs() {
  LangRegistry& reg = registry();
  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok()) return {};
  return summaries_of(reg.packs);
}

std::vector<std::string> lang_pack_errors() {
  LangRegistry& reg = registry();
  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok()) return {};
  return reg.errors;
}

bool has_lang_pack(std::string_view code) {
  const std::string c = normalise_code(code);
  LangRegistry& reg = registry();
  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok()) return false;
  return std::any_of(reg.packs.begin(), reg.packs.end(), [&](const LangPack& p) { return p.code == c; });
}

void select_lang_pack(std::optional<std::string_view> code) {
  std::optional<std::string> c;
  // Normalised the way pack codes are, so " PL " selects "pl".
  if (code) c = normalise_code(*code);
  LangRegistry& reg = registry();
  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok()) return;
  reg.active.reset();
  if (!c) return;
  for (const LangPack& p : reg.packs)
    if (p.code == *c) reg.active = p;
}

std::optional<std::string> active_lang_pack_code() {
  LangRegistry& reg = registry();
  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok() || !reg.active) return std::nullopt;
  return reg.active->code;
}

// The pointer may be used after the lock is gone, even across a reload, because load_pack interned
// the text. It views a whole pooled std::string, so it also ends in a zero byte.
const char* active_pack_text(std::string_view ru, std::string_view en) {
  LangRegistry& reg = registry();
  PoisonMutex::Lock lock(reg.mutex);
  if (!lock.ok() || !reg.active) return nullptr;
  const TextMap& texts = reg.active->texts;
  if (auto it = texts.find(ru); it != texts.end()) return it->second.data();
  if (auto it = texts.find(en); it != texts.end()) return it->second.data();
  return nullptr;
}

std::string lang_pack_template() {
  std::vector<std::string_view> keys;
  for (const UkRow& row : uk_table()) keys.push_back(row.ru);
  return lang_pack_template_of(std::move(keys));
}

std::string lang_pack_template_of(std::vector<std::string_view> keys) {
  std::sort(keys.begin(), keys.end());  // byte order: char_traits<char> compares as unsigned

  std::string out =
      "# vantilane language pack\n"
      "# Fill the right-hand side; an empty line keeps the built-in text.\n"
      "# Put this file into the folder below and press \"reload\" in settings.\n"
      "code = \"xx\"\n"
      "name = \"Your language\"\n"
      "author = \"you\"\n"
      "\n"
      "[strings]\n";
  for (std::string_view key : keys) {
    out += '"';
    for (char c : key) {
      // Backslashes and quotes would break the quoted TOML key: say "hi" is written as say \"hi\".
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    out += "\" = \"\"\n";
  }
  return out;
}

Result<fs::path> write_lang_pack_template() {
  // The configuration folder keeps its private mode even when this is the
  // first file in it; "lang" itself is an ordinary folder.
  make_private_dir(config_dir());
  const fs::path dir = lang_pack_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);  // a failure shows in the write below
  const fs::path path = dir / "template.toml";
  const std::string text = lang_pack_template();
  // An existing template.toml is emptied and rewritten, so translations kept under that name are
  // lost. The name also ends in .toml, so the next reload lists the template as the pack "xx".
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return err(errno_text(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    // One write may take only part of the text; the next continues from the bytes already done.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return err(errno_text(e));
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) return err(errno_text(errno));
  return path;
}

}  // namespace vtl
