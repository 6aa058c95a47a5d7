// SPDX-License-Identifier: MIT
#include "ui/settings.h"

#include "base/read_number.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace tarvolo {

namespace {

/// A value quoted in a problem: at most this many characters of it.
constexpr std::size_t kQuotedLength = 40;
/// The window's coordinates and sizes are kept only within these bounds, pixels.
constexpr int kLargestCoordinate = 1'000'000;
// Width and height run from 1 up to this, while x and y may also be negative, since a screen can
// lie left of or above the desktop's origin.
constexpr int kLargestSize = 65535;

// Gives a view into the same characters, not a copy, so it lasts only as long as the text behind
// it. Counting '\r' as blank lets a file with CRLF line ends read like one with LF, because
// parseSettings splits at '\n' alone. A text of nothing but blanks comes back empty.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for bytes above 127.
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string quoted(std::string_view text) {
  if (text.size() > kQuotedLength) {
    return "'" + std::string(text.substr(0, kQuotedLength)) + "...'";
  }
  return "'" + std::string(text) + "'";
}

// Splits at commas into views of `value`, each trimmed. A blank value gives no items, but a stray
// comma gives an empty one: "P," yields "P" and "", and the empty item goes to the caller's parser
// like any other.
std::vector<std::string_view> commaList(std::string_view value) {
  std::vector<std::string_view> items;
  if (trimmed(value).empty()) {
    return items;  // no key at all
  }
  for (std::size_t start = 0;;) {
    const std::size_t comma = value.find(',', start);
    // For the last item `comma` is npos, and npos - start is still more than what is left, so
    // substr stops at the end of the value.
    items.push_back(trimmed(value.substr(start, comma - start)));
    if (comma == std::string_view::npos) {
      return items;
    }
    start = comma + 1;
  }
}

// Takes the two words in any case, so "True" reads as true; "1", "yes" and an empty value give
// none, and the caller reports them.
std::optional<bool> parseBool(std::string_view value) {
  const std::string text = lower(value);
  if (text == "true") {
    return true;
  }
  if (text == "false") {
    return false;
  }
  return std::nullopt;
}

// The fixed format matches the one numberText writes, so that a saved dead zone can be read again.
std::optional<double> parseDeadZone(std::string_view value) {
  return readNumber(value, kMinDeadZone, kMaxDeadZone, std::chars_format::fixed);
}

// Without a precision, to_chars writes the shortest digits that read back to the very same double,
// so a dead zone does not drift as it is saved and loaded.
std::string numberText(double value) {
  std::array<char, 32> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

const char* boolText(bool value) { return value ? "true" : "false"; }

/// What could not be read: the first few texts, and how many there were in all.
class Problems {
 public:
  // Keeps a reference, so the ParsedSettings must outlive this object; parseSettings declares the
  // two in that order.
  explicit Problems(ParsedSettings& parsed) : parsed_(parsed) {}
  // The count goes up even when the text is dropped: 25 problems leave 10 texts and a count of 25.
  // A count above zero therefore means that there is a first text, which loadSettings relies on.
  void add(std::string text) {
    if (parsed_.problems.size() < kKeptProblems) {
      parsed_.problems.push_back(std::move(text));
    }
    ++parsed_.problemCount;
  }

 private:
  // A file of a megabyte of lines that are no settings holds hundreds of thousands of them.
  static constexpr std::size_t kKeptProblems = 10;
  ParsedSettings& parsed_;
};

/// One section's settings as read: name to value, in the file's spelling of the value.
using Section = std::map<std::string, std::string, std::less<>>;

// In lower case, because parseSettings lowers a header before looking it up here. A new section
// also needs its names in knownNames, or each setting in it is reported as unknown.
constexpr std::string_view kSections[] = {"sound", "window", "keys", "pad", "sticks"};

struct StickKeys {
  std::string_view deadZone[2];
  std::string_view inverted[4];
};
// Position is what ties a name to its value: readSticks and settingsText use the same index here
// and in PadSettings' deadZone and inverted. Reordering one side alone would give the values in
// existing files to another stick or axis.
constexpr StickKeys kStickKeys{
    {"left_dead_zone", "right_dead_zone"},
    {"invert_left_x", "invert_left_y", "invert_right_x", "invert_right_y"}};

/// The pad's targets in the order the file lists them: the actions, then the commands.
std::vector<PadTarget> padTargets() {
  // This order also settles conflicts in readBindings: an input that the file gives to both an
  // action and a command stays with the action, wherever the two lines stand in the file.
  std::vector<PadTarget> targets(allActions().begin(), allActions().end());
  for (const PadCommand command : kPadCommands) {
    targets.emplace_back(command);
  }
  return targets;
}

std::string_view targetSettingName(const PadTarget& target) {
  if (const Action* action = std::get_if<Action>(&target)) {
    return actionSettingName(*action);
  }
  // Whatever is not an Action has to be a PadCommand here; std::get throws on any other
  // alternative.
  return padCommandSettingName(std::get<PadCommand>(target));
}

/// Reads a section of bindings: for each target, the inputs the file gives it (`parse`
/// reads one), the rest from `defaults`, an input bound at most once. Returns the rows in
/// the order of `targets`.
template <class Target, class Input, class Row>
std::vector<Row> readBindings(const Section& section, std::string_view sectionName,
                              const std::vector<Target>& targets,
                              std::string_view (*nameOf)(const Target&),
                              std::optional<Input> (*parse)(std::string_view),
                              const std::vector<Row>& defaults, Input (*inputOf)(const Row&),
                              Target (*targetOf)(const Row&),
                              Row (*make)(const Target&, const Input&), Problems& problems) {
  // Two passes are needed, because a default may be used only once it is known that no target, not
  // even a later one, was given that input. If P is a default of the first target and the file
  // gives P to the fifth, the first must lose it.
  std::map<std::size_t, std::vector<Input>> given;  // by index in targets
  std::vector<Input> taken;
  // Goes through the targets in their own order, not the file's, so when two settings name the
  // same input the earlier target gets it.
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const auto found = section.find(nameOf(targets[t]));
    // An absent setting leaves no entry in `given`, which the second pass takes as a call for the
    // defaults. A setting that is present but empty does get an entry, with no inputs, and so
    // binds nothing.
    if (found == section.end()) {
      continue;
    }
    // Collected aside until the whole list has been read, so that a setting which turns out
    // unreadable claims no input.
    std::vector<Input> inputs;
    bool readable = true;
    for (const std::string_view item : commaList(found->second)) {
      const auto input = parse(item);
      if (!input) {
        problems.add("[" + std::string(sectionName) + "] " + found->first + ": " + quoted(item) +
                     " names nothing that can be bound");
        // One unreadable item drops the whole setting: if the second of three items names nothing,
        // the first is not bound either, and the target falls back to its defaults.
        readable = false;
        break;
      }
      // Looks both at earlier targets and at this same list, so "P, P" binds P once. Only the
      // repeated item is dropped and the setting still counts as read; if that was its sole item,
      // the target ends up with no input rather than with its defaults.
      if (std::ranges::find(taken, *input) != taken.end() ||
          std::ranges::find(inputs, *input) != inputs.end()) {
        problems.add("[" + std::string(sectionName) + "] " + found->first + ": " + quoted(item) +
                     " is bound twice");
        continue;
      }
      inputs.push_back(*input);
    }
    if (readable) {
      taken.insert(taken.end(), inputs.begin(), inputs.end());
      given[t] = std::move(inputs);
    }
  }
  std::vector<Row> rows;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    // An entry with an empty list also ends here, adding no rows and keeping the defaults out.
    if (const auto found = given.find(t); found != given.end()) {
      for (const Input& input : found->second) {
        rows.push_back(make(targets[t], input));
      }
      continue;
    }
    // The default inputs that the file did not give to another target.
    for (const Row& row : defaults) {
      // A default already taken is left out without a problem being added, since the file's own
      // choice displaced it. The target's other defaults stay.
      if (targetOf(row) == targets[t] && std::ranges::find(taken, inputOf(row)) == taken.end()) {
        rows.push_back(row);
      }
    }
  }
  return rows;
}

void readWindow(const Section& section, Settings& settings, Problems& problems) {
  // Leaves `into` alone when the setting is absent or unreadable, so the default already in
  // `settings` stands.
  const auto flag = [&](std::string_view name, bool& into) {
    if (const auto found = section.find(name); found != section.end()) {
      if (const auto value = parseBool(found->second)) {
        into = *value;
      } else {
        problems.add("[window] " + std::string(name) + ": " + quoted(found->second) +
                     " is neither true nor false");
      }
    }
  };
  flag("full_screen", settings.fullScreen);
  flag("maximized", settings.maximized);
  // The pointer to member lets one loop read, check and report all four numbers, each with its own
  // bounds.
  struct Field {
    std::string_view name;
    int DesktopRect::* member;
    int low;
    int high;
  };
  constexpr Field kFields[] = {{"x", &DesktopRect::x, -kLargestCoordinate, kLargestCoordinate},
                               {"y", &DesktopRect::y, -kLargestCoordinate, kLargestCoordinate},
                               {"width", &DesktopRect::width, 1, kLargestSize},
                               {"height", &DesktopRect::height, 1, kLargestSize}};
  // Filled aside and handed over only when complete, so that a half-read place never mixes with
  // zeros in the settings.
  DesktopRect place;
  int read = 0;
  int present = 0;
  for (const Field& field : kFields) {
    const auto found = section.find(field.name);
    if (found == section.end()) {
      continue;
    }
    ++present;
    if (const auto value = readNumber(found->second, field.low, field.high)) {
      place.*field.member = *value;
      ++read;
    } else {
      problems.add("[window] " + std::string(field.name) + ": " + quoted(found->second) +
                   " is no whole number from " + std::to_string(field.low) + " to " +
                   std::to_string(field.high));
    }
  }
  // The place counts only as a whole. With x and y alone, present and read are both 2, and the
  // message about needing all four is added. With all four there but a width of 0, present is 4
  // and read is 3, and nothing more is said because the width was already reported. With none
  // there, the place is silently left unset.
  if (read == std::ssize(kFields)) {
    settings.window = place;
  } else if (present == read && present > 0) {
    problems.add("[window]: the place needs all of x, y, width and height");
  }
}

// Unlike the window's place, each value stands alone: one bad dead zone keeps its default while
// the others are still taken.
void readSticks(const Section& section, PadSettings& pad, Problems& problems) {
  for (std::size_t s = 0; s < pad.deadZone.size(); ++s) {
    if (const auto found = section.find(kStickKeys.deadZone[s]); found != section.end()) {
      if (const auto value = parseDeadZone(found->second)) {
        pad.deadZone[s] = *value;
      } else {
        problems.add("[sticks] " + found->first + ": " + quoted(found->second) +
                     " is no number from " + numberText(kMinDeadZone) + " to " +
                     numberText(kMaxDeadZone));
      }
    }
  }
  for (std::size_t a = 0; a < pad.inverted.size(); ++a) {
    if (const auto found = section.find(kStickKeys.inverted[a]); found != section.end()) {
      if (const auto value = parseBool(found->second)) {
        pad.inverted[a] = *value;
      } else {
        problems.add("[sticks] " + found->first + ": " + quoted(found->second) +
                     " is neither true nor false");
      }
    }
  }
}

/// The names a section knows.
std::set<std::string, std::less<>> knownNames(std::string_view section) {
  // These names have to cover what settingsText writes and what the readers look up. A name
  // missing here is refused by parseSettings before any reader sees it.
  std::set<std::string, std::less<>> names;
  if (section == "sound") {
    names = {"mute"};
  } else if (section == "window") {
    names = {"full_screen", "maximized", "x", "y", "width", "height"};
  } else if (section == "keys") {
    for (const Action action : allActions()) {
      names.emplace(actionSettingName(action));
    }
  } else if (section == "pad") {
    for (const PadTarget& target : padTargets()) {
      names.emplace(targetSettingName(target));
    }
  } else if (section == "sticks") {
    names.insert(std::begin(kStickKeys.deadZone), std::end(kStickKeys.deadZone));
    names.insert(std::begin(kStickKeys.inverted), std::end(kStickKeys.inverted));
  }
  return names;
}

}  // namespace

// SettingsStore::change skips the write when this says equal. A field added to Settings has to be
// compared here too, or a change to that field alone would not be saved.
bool Settings::operator==(const Settings& other) const {
  return mute == other.mute && fullScreen == other.fullScreen && maximized == other.maximized &&
         window == other.window && sameBindings(keys, other.keys) && pad == other.pad;
}

// Works in two stages: the lines are first sorted into sections as plain text, then each section
// is interpreted over the defaults. The order of sections therefore does not matter, and a section
// that appears twice is merged into one.
ParsedSettings parseSettings(std::string_view text) {
  ParsedSettings parsed;
  Problems problems(parsed);
  std::map<std::string, Section, std::less<>> sections;
  std::optional<std::string> current;  // none before the first section, or in an unknown one
  // Tells apart the two cases in which `current` is empty: lines under an unknown section are
  // skipped quietly, lines before any section are each reported.
  bool inUnknown = false;
  std::size_t lineNumber = 0;
  // Each turn sets `start` one past the line's end, so the last line, with or without '\n', takes
  // it beyond the size and ends the loop. For "a\nb" it goes 0, 2, 4 against a size of 3.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    // Only a whole line can be a comment: in "mute = true # quiet" the rest belongs to the value,
    // which is then neither true nor false.
    if (line.empty() || line.front() == '#' || line.front() == ';') {
      continue;
    }
    const std::string where = "line " + std::to_string(lineNumber);
    if (line.front() == '[') {
      // Takes off the '[' and, if there is one, the ']', so "[ Keys ]" gives "keys". A lone "["
      // gives an empty name without reading past the line.
      const std::string name =
          lower(trimmed(line.substr(1, line.size() - 1 - (line.back() == ']' ? 1 : 0))));
      // The closing bracket is checked apart from the name, so "[keys" is refused although its
      // name is known.
      if (line.back() != ']' || std::ranges::find(kSections, name) == std::end(kSections)) {
        problems.add(where + ": unknown section " + quoted(line));
        current.reset();
        inUnknown = true;
      } else {
        current = name;
        inUnknown = false;
      }
      continue;
    }
    if (inUnknown) {
      continue;  // said once, for the section
    }
    // Only the first '=' divides the line; any later one stays in the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !current) {
      problems.add(where + ": " + quoted(line) +
                   (current ? " is no setting (name = value)" : " stands before any section"));
      continue;
    }
    // The name is lowered to match knownNames, while the value keeps its spelling for its own
    // parser and for messages.
    const std::string name = lower(trimmed(line.substr(0, equals)));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (!knownNames(*current).contains(name)) {
      problems.add(where + ": unknown setting " + quoted(name) + " in [" + *current + "]");
      continue;
    }
    Section& section = sections[*current];
    if (section.contains(name)) {
      problems.add(where + ": " + quoted(name) + " in [" + *current +
                   "] is set again; the first stands");
      continue;
    }
    section.emplace(name, std::string(value));
  }

  Settings& settings = parsed.settings;
  // Stands in an empty section for one the file lacks, so the readers need no case of their own
  // for it. The references stay good because `sections` is not changed from here on.
  const auto section = [&sections](std::string_view name) -> const Section& {
    static const Section kEmpty;
    const auto found = sections.find(name);
    return found != sections.end() ? found->second : kEmpty;
  };
  if (const auto found = section("sound").find("mute"); found != section("sound").end()) {
    if (const auto value = parseBool(found->second)) {
      settings.mute = *value;
    } else {
      problems.add("[sound] mute: " + quoted(found->second) + " is neither true nor false");
    }
  }
  readWindow(section("window"), settings, problems);

  const std::vector<Action> actions(allActions().begin(), allActions().end());
  // The template arguments are spelled out because lambdas convert to the function pointers
  // readBindings takes only when those types are already known; they could not be deduced.
  settings.keys = readBindings<Action, Chord, KeyBinding>(
      section("keys"), "keys", actions, [](const Action& a) { return actionSettingName(a); },
      [](std::string_view item) { return parseChord(item); }, defaultKeyBindings(),
      [](const KeyBinding& row) { return Chord{row.keyCode, row.shift}; },
      [](const KeyBinding& row) { return row.action; },
      [](const Action& a, const Chord& c) { return KeyBinding{a, c.keyCode, c.shift}; }, problems);
  settings.pad.bindings = readBindings<PadTarget, PadInput, PadBinding>(
      section("pad"), "pad", padTargets(), targetSettingName,
      [](std::string_view item) { return parsePadInput(item); }, defaultPadBindings(),
      [](const PadBinding& row) { return row.input; },
      [](const PadBinding& row) { return row.target; },
      [](const PadTarget& t, const PadInput& i) { return PadBinding{i, t}; }, problems);
  readSticks(section("sticks"), settings.pad, problems);
  return parsed;
}

// Writes the settings even where they equal the defaults, in the fixed order of the sections and
// targets, so equal values give the same text.
std::string settingsText(const Settings& settings) {
  std::string text =
      "# Tarvolo's settings: read once at start, written whole when a setting changes in the\n"
      "# program. Keys are named as Left, Home, F11, P, Ctrl+Q; pad inputs as left_stick_left,\n"
      "# dpad_up, south. Several are separated by commas; an empty value binds nothing.\n";
  text += "\n[sound]\nmute = " + std::string(boolText(settings.mute)) + "\n";
  text += "\n[window]\nfull_screen = " + std::string(boolText(settings.fullScreen)) + "\n";
  text += "maximized = " + std::string(boolText(settings.maximized)) + "\n";
  // Written as all four lines or none, as readWindow accepts the place only whole and takes its
  // absence as no place.
  if (settings.window) {
    const DesktopRect& place = *settings.window;
    text += "x = " + std::to_string(place.x) + "\ny = " + std::to_string(place.y) +
            "\nwidth = " + std::to_string(place.width) +
            "\nheight = " + std::to_string(place.height) + "\n";
  }
  text += "\n[keys]\n";
  for (const Action action : allActions()) {
    // An action without keys still gets its line, as "name = " with nothing after it. Leaving the
    // line out would bring the default keys back at the next start.
    std::string keys;
    for (const Chord& chord : keysOf(settings.keys, action)) {
      keys += (keys.empty() ? "" : ", ") + chordName(chord);
    }
    text += std::string(actionSettingName(action)) + " = " + keys + "\n";
  }
  text += "\n[pad]\n";
  for (const PadTarget& target : padTargets()) {
    // As with the keys, a target without inputs keeps its empty line, so that it stays unbound
    // when read back.
    std::string inputs;
    for (const PadInput input : inputsOf(settings.pad.bindings, target)) {
      inputs += (inputs.empty() ? "" : ", ") + std::string(padInputSettingName(input));
    }
    text += std::string(targetSettingName(target)) + " = " + inputs + "\n";
  }
  text += "\n[sticks]\n";
  for (std::size_t s = 0; s < settings.pad.deadZone.size(); ++s) {
    text +=
        std::string(kStickKeys.deadZone[s]) + " = " + numberText(settings.pad.deadZone[s]) + "\n";
  }
  for (std::size_t a = 0; a < settings.pad.inverted.size(); ++a) {
    text += std::string(kStickKeys.inverted[a]) + " = " + boolText(settings.pad.inverted[a]) + "\n";
  }
  return text;
}

std::optional<std::string> settingsPath(const char* xdgConfigHome, const char* home) {
  const std::string_view config = xdgConfigHome != nullptr ? xdgConfigHome : "";
  // One test covers unset, empty and relative alike, as null was turned into "" above. With "cfg"
  // here and "/h" as home, the result is "/h/.config/tarvolo/tarvolo.conf".
  if (config.starts_with('/')) {
    return std::string(config) + "/tarvolo/tarvolo.conf";
  }
  const std::string_view homeDir = home != nullptr ? home : "";
  if (homeDir.starts_with('/')) {
    return std::string(homeDir) + "/.config/tarvolo/tarvolo.conf";
  }
  return std::nullopt;
}

std::string settingsProblemText(std::string_view path, std::string_view first, std::size_t count) {
  std::string text = "settings file " + std::string(path) + ": " + std::string(first);
  // The guard also keeps count - 1 from wrapping at zero. A count of 12 gives "(and 11 more)".
  if (count > 1) {
    text += " (and " + std::to_string(count - 1) + " more)";
  }
  return text + "; the defaults stand for what could not be read";
}

std::optional<DesktopRect> placeOnScreens(const DesktopRect& place,
                                          std::span<const DesktopRect> screens) {
  // The whole place must fit one screen: on a screen 1920 wide at 0, x = 1800 with a width of 200
  // ends at 2000 and does not. A place that spans two screens gives none, as does an empty list of
  // screens.
  const auto within = [&place](const DesktopRect& screen) {
    // In 64 bits: a place far out must not wrap around.
    const auto right = [](const DesktopRect& r) { return std::int64_t{r.x} + r.width; };
    const auto bottom = [](const DesktopRect& r) { return std::int64_t{r.y} + r.height; };
    return place.width > 0 && place.height > 0 && place.x >= screen.x && place.y >= screen.y &&
           right(place) <= right(screen) && bottom(place) <= bottom(screen);
  };
  if (std::ranges::any_of(screens, within)) {
    return place;
  }
  return std::nullopt;
}

}  // namespace tarvolo
