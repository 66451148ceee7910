/*
 * Runs actions on the machine this program runs on, by calling installed command-line tools or the
 * system's URL opener. The action's type selects a runner, which looks for a suitable tool, builds
 * its arguments and replaces the tool's output with a short translated text on success. Shell
 * commands differ in that their own output is shown. A missing tool is reported as an error before
 * anything is started, and kinds of action that do not belong here are refused.
 */
#include "binds/local_action.hpp"

#include <cstdlib>
#include <optional>
#include <type_traits>

#include "binds/shell_line.hpp"
#include "util/process.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {
namespace {

// Widened to 64 bits first, because the lowest 32-bit value, -2147483648, has no positive
// counterpart in 32 bits and negating it there would overflow.
std::int64_t magnitude(std::int32_t delta) {
  const std::int64_t d = delta;
  return d < 0 ? -d : d;
}

std::string signed_percent(std::int32_t delta) {
  std::string out = delta >= 0 ? "+" : "";
  return out.append(std::to_string(delta)).append("%");
}

// The first of the programs that is installed.
std::optional<std::string> first_found(std::initializer_list<const char*> programs) {
  for (const char* p : programs)
    if (has_command(p)) return std::string(p);
  return std::nullopt;
}

// Keeps a failure as it is, and swaps the output of a successful run for the given text.
Result<std::string> with_ok_text(Result<std::string> ran, std::string ok_text) {
  if (!ran.ok()) return ran;
  return ok_text;
}

// Tells run_sound which arguments to build. Step and Level share one form and differ just in the
// amount passed in; Mute takes no amount.
enum class SoundOp { Step, Level, Mute };

Result<std::string> run_sound(SoundOp op, const std::string& amount, std::string ok_text, UiLang lang) {
  // The order is the preference: a later program is tried only when the earlier ones are not
  // installed, not when one of them fails to run.
  const auto program = first_found({"wpctl", "pactl", "amixer"});
  if (!program) return err(tr(lang, "нет wpctl, pactl или amixer", "no wpctl, pactl or amixer"));
  std::vector<std::string> args;
  if (*program == "wpctl")
    args = op == SoundOp::Mute ? std::vector<std::string>{"set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"}
                               : std::vector<std::string>{"set-volume", "@DEFAULT_AUDIO_SINK@", amount};
  else if (*program == "pactl")
    args = op == SoundOp::Mute ? std::vector<std::string>{"set-sink-mute", "@DEFAULT_SINK@", "toggle"}
                               : std::vector<std::string>{"set-sink-volume", "@DEFAULT_SINK@", amount};
  else
    args = {"sset", "Master", op == SoundOp::Mute ? std::string("toggle") : amount};
  return with_ok_text(run_capture(*program, args), std::move(ok_text));
}

// Exactly one of `delta` and `percent` is to be given. A delta wins if both are set, and without
// one `percent` is read unchecked, so it must hold a value.
Result<std::string> run_brightness(std::optional<std::int32_t> delta, std::optional<std::uint8_t> percent,
                                   UiLang lang) {
  const auto program = first_found({"brightnessctl", "light"});
  if (!program) return err(tr(lang, "нет brightnessctl или light", "no brightnessctl or light"));
  const std::string word = tr(lang, "яркость", "brightness");
  if (delta) {
    const std::string ok_text = word + " " + signed_percent(*delta);
    if (*program == "brightnessctl") return with_ok_text(run_capture(*program, {"set", step_form(*delta)}), ok_text);
    // The direction is in the option here, so the number goes in without a sign: -10 becomes
    // "light -U 10".
    const std::string line =
        *delta >= 0 ? "light -A " + std::to_string(*delta) : "light -U " + std::to_string(magnitude(*delta));
    return with_ok_text(run_shell_line(line), ok_text);
  }
  const std::string level = level_form(*percent);
  const std::vector<std::string> args = *program == "brightnessctl" ? std::vector<std::string>{"set", level}
                                                                     : std::vector<std::string>{"-S", level};
  return with_ok_text(run_capture(*program, args), word + " " + level);
}

Result<std::string> run_media(const std::string& command, UiLang lang) {
  if (!has_command("playerctl")) return err(tr(lang, "playerctl не установлен", "playerctl is not installed"));
  // Two stored names differ from what playerctl expects; other commands are passed on unchanged.
  std::string passed = command == "play_pause" ? "play-pause" : command == "prev" ? "previous" : command;
  return with_ok_text(run_capture("playerctl", {passed}),
                      std::string(tr(lang, "медиа", "media")) + ": " + passed);
}

Result<std::string> run_key(const std::string& stored, UiLang lang) {
  const std::string combo(trim(stored));
  if (combo.empty()) return err(tr(lang, "пустая комбинация", "empty key combo"));
  std::optional<std::string> program;
  // wtype works through Wayland, so it is chosen only when a Wayland session is present.
  // Otherwise, or when wtype is not installed, xdotool is used if found.
  if (std::getenv("WAYLAND_DISPLAY") != nullptr && has_command("wtype")) program = "wtype";
  else if (has_command("xdotool")) program = "xdotool";
  if (!program) return err(tr(lang, "нет wtype или xdotool", "no wtype or xdotool"));
  // xdotool takes the combination as one argument, while wtype needs separate presses and
  // releases.
  const std::vector<std::string> args =
      *program == "wtype" ? wtype_args(combo) : std::vector<std::string>{"key", combo};
  return with_ok_text(run_capture(*program, args), std::string(tr(lang, "нажато", "pressed")) + " " + combo);
}

// Shows the command's trimmed output, cut to 120, or a fixed text when there was none. A failed
// run is returned unchanged.
Result<std::string> run_shell(const std::string& command, UiLang lang) {
  auto ran = run_shell_line(command);
  if (!ran.ok()) return ran;
  std::string_view out = trim(ran.value());
  if (out.empty()) return std::string(tr(lang, "команда выполнена", "command finished"));
  return ellipsize(out, 120);
}

// Maps common spellings to the modifier names wtype knows: "Control" gives "ctrl", and "Win",
// "Super" or "Meta" give "logo". Other names are just lowercased, so "Shift" gives "shift".
std::string modifier_name(const std::string& part) {
  std::string lower = unicode_lower(part);
  if (lower == "control") return "ctrl";
  if (lower == "super" || lower == "win" || lower == "meta") return "logo";
  return lower;
}

}  // namespace

// Puts the sign last: 5 gives "5%+" and -5 gives "5%-". Zero is turned into a step of one, "1%+".
std::string step_form(std::int32_t delta) {
  const std::int64_t m = delta == 0 ? 1 : magnitude(delta);
  return std::to_string(m) + "%" + (delta >= 0 ? "+" : "-");
}

std::string level_form(std::uint8_t percent) {
  // The type allows values up to 255, so 130 becomes "100%".
  return std::to_string(percent > 100 ? 100 : percent) + "%";
}

// Presses the modifiers in order, taps the last part as the key, then releases the modifiers.
// "Ctrl+Shift+t" gives -M ctrl -M shift -k t -m shift -m ctrl.
std::vector<std::string> wtype_args(const std::string& combo) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = combo.find('+', start);
    // The piece after the last plus is stored before the loop ends, so `parts` has at least one
    // element and parts.back() below is valid, even for an empty combination.
    parts.push_back(combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  std::vector<std::string> modifiers;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) modifiers.push_back(modifier_name(parts[i]));
  std::vector<std::string> args;
  for (const auto& m : modifiers) args.insert(args.end(), {"-M", m});
  args.insert(args.end(), {"-k", parts.back()});
  // Released in reverse, so the modifier pressed last is let go first. Without these a modifier
  // would have no matching release.
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) args.insert(args.end(), {"-m", *it});
  return args;
}

// Picks the runner at compile time from the type held in the variant. Sound and brightness values
// are put into their text forms on the way, and the same level text goes to both the tool and the
// user.
Result<std::string> run_action_locally(const Action& action, UiLang lang) {
  return std::visit(
      [&](const auto& a) -> Result<std::string> {
        using A = std::decay_t<decltype(a)>;
        const auto volume_word = [&] { return std::string(tr(lang, "громкость", "volume")); };
        if constexpr (std::is_same_v<A, Action::Shell>) {
          return run_shell(a.command, lang);
        } else if constexpr (std::is_same_v<A, Action::Volume>) {
          return run_sound(SoundOp::Step, step_form(a.delta), volume_word() + " " + signed_percent(a.delta), lang);
        } else if constexpr (std::is_same_v<A, Action::VolumeSet>) {
          return run_sound(SoundOp::Level, level_form(a.percent), volume_word() + " " + level_form(a.percent), lang);
        } else if constexpr (std::is_same_v<A, Action::Mute>) {
          return run_sound(SoundOp::Mute, {}, tr(lang, "звук переключён", "sound toggled"), lang);
        } else if constexpr (std::is_same_v<A, Action::Brightness>) {
          return run_brightness(a.delta, std::nullopt, lang);
        } else if constexpr (std::is_same_v<A, Action::BrightnessSet>) {
          return run_brightness(std::nullopt, a.percent, lang);
        } else if constexpr (std::is_same_v<A, Action::Media>) {
          return run_media(a.command, lang);
        } else if constexpr (std::is_same_v<A, Action::Key>) {
          return run_key(a.combo, lang);
        } else if constexpr (std::is_same_v<A, Action::Url>) {
          const Status opened = open_with_system(a.url);
          if (!opened) return err(opened.error());
          return std::string(tr(lang, "открыто", "opened"));
        } else {
          // Unlike a compile-time check, this also accepts kinds added later: they build without a
          // branch of their own and fail here at run time, with the kind named in the error.
          return err("not a deck action: " + std::string(action.kind()));
        }
      },
      action.v);
}

}  // namespace vtl
