/*
 * Decides which settings the program starts with and what is written back. The file's bytes are
 * read and parsed; on failure defaults take their place, and keep_file then bars the save at the
 * end so that the file survives. Migration runs before the options are applied, and those go in
 * the order reset, page, host, since reset replaces the whole record. A print run returns after
 * its listing, before the directory is made or settings are saved.
 */
#include "config/startup.hpp"

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "config/broken_file.hpp"
#include "config/config_json.hpp"
#include "config/migrate.hpp"
#include "config/settings_limits.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

std::optional<std::string> read_whole_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// symlink_status looks at the link itself, so a link whose target is missing still counts as
// something to keep.
bool is_file_or_link(const fs::path& path) {
  std::error_code ec;
  auto type = fs::symlink_status(path, ec).type();
  return !ec && (type == fs::file_type::regular || type == fs::file_type::symlink);
}

}  // namespace

bool select_host(DeckConfig& config, std::string_view wanted) {
  std::string_view x = trim(wanted);
  for (const HostConfig& h : config.hosts) {
    bool same_name = h.name.size() == x.size() && ascii_eq_ignore_case(h.name, x);
    // One host goes through all three tests before the next is looked at, so an earlier host whose
    // address contains the text wins over a later one with that exact id.
    if (h.id == x || same_name || h.url.find(x) != std::string::npos) {
      config.active_host = h.id;
      return true;
    }
  }
  return false;
}

std::string config_listing(const fs::path& path, const DeckConfig& config) {
  std::ostringstream s;
  s << "config: " << path.string() << "\n";
  s << "device: " << config.device_name << "\n";
  s << "hosts:  " << config.hosts.size() << "\n";
  for (const HostConfig& h : config.hosts) s << "  " << h.name << "  " << h.url << "\n";
  return s.str();
}

StartupConfig load_startup_config(const StartupOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path path = options.config ? *options.config : deck_config_path();
  const fs::path default_path = deck_config_path();

  StartupConfig result;
  std::optional<std::string> bytes = read_whole_file(path);
  std::optional<std::string> bad;  // why an existing file could not be used
  bool keep_file = false;          // such a file must survive this run
  if (!bytes) {
    result.config = default_deck_config();
    // With nothing at the path this stays false and the defaults are saved as a new file; a file
    // or link that exists but gave no bytes is kept.
    keep_file = is_file_or_link(path);
  } else if (auto read = read_deck_config(*bytes); read.ok()) {
    result.config = std::move(read.value());
  } else {
    result.config = default_deck_config();
    keep_file = true;
    bad = read.error();
  }

  if (keep_file) {
    // Only a later save (always to deck.json) could replace it.
    std::error_code ec;
    // equivalent compares the files behind the paths, so a --config that reaches deck.json by
    // another route or a link is noticed too; on an error it gives false.
    bool later_saves_hit_it = !options.print_config && fs::equivalent(path, default_path, ec);
    fs::path aside = later_saves_hit_it ? keep_broken_config(path) : fs::path();
    // A --config file that fails is ignored silently, as before.
    if (bad && !options.config)
      err << "vantilane: ignoring unreadable config " << path.string() << ": " << *bad << "\n";
    if (bad && later_saves_hit_it && !aside.empty())
      err << "vantilane: the unreadable config will be kept as " << aside.string() << " at the next save\n";
  }

  result.config = migrate_deck_config(std::move(result.config));
  if (options.reset) result.config = default_deck_config();
  if (options.page) result.config.last_page = *options.page;
  if (options.host && !select_host(result.config, *options.host))
    err << "vantilane: computer \u00ab" << trim(*options.host) << "\u00bb is not paired yet\n";

  if (options.print_config) {
    out << config_listing(path, result.config);
    result.exit_now = true;
    return result;
  }

  make_private_dir(config_dir());
  if (keep_file) return result;  // never replace a file we could not read
  if (options.config) {
    const std::string bytes = write_deck_config(result.config);
    // This path does not go through save_deck_config, so the check is made here; bytes that fail
    // it leave the old file alone.
    if (check_deck_config_bytes(bytes)) (void)write_file_private(path, bytes, false);
  } else if (Status saved = save_deck_config(result.config); !saved) {
    err << "vantilane: cannot save the config: " << saved.error() << "\n";
  }
  return result;
}

}  // namespace vtl
