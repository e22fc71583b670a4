// polyzorbel: inspect PolyZorbel.clap and render MIDI through it with the project's own host.
// smf.h includes glib inside extern "C"; glib must come first, with C++ linkage.
#include <glib.h>
#include <smf.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "edit_command.hpp"
#include "index_command.hpp"
#include "play_command.hpp"
#include "snapshot_command.hpp"
#include "tool_support.hpp"
#include "top_level_editor.hpp"
#include "weftline/editor/tuning.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_presets/random.hpp"
#include "weftline_shell/state.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/flavours.hpp"
#include "zorbel/params.hpp"
#include "zorbel/tuning.hpp"

namespace fs = std::filesystem;
using weftline_host::AudioOut;
using weftline_host::EventList;
using weftline_host::Plugin;

using polyzorbel::fail;
using polyzorbel::Failure;
using polyzorbel::find_factory;
using polyzorbel::parse_number;
using polyzorbel::preset_values;
using polyzorbel::same_ignoring_ascii_case;
using polyzorbel::Session;

namespace {

// Shared by the candidates that locate_plugin builds and by its error message; a path given with
// --plugin may have a different file name.
constexpr const char* PLUGIN_FILE = "PolyZorbel.clap";

// The help text goes to stdout for --help and help, and through fail() for a missing or unknown
// command or an unknown leading option. The defaults and ranges quoted are plain text: a change to
// RenderOptions, to the checks in run or to the search order in locate_plugin has to be repeated
// here by hand.
const char* const USAGE =
    "usage: polyzorbel [--plugin PATH] COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  info [--json]            descriptor, ports, latency, every parameter and the\n"
    "                           remote control pages\n"
    "  index                    what a host's preset indexer receives: file types, locations\n"
    "                           (the factory presets and the user preset folder) and every\n"
    "                           preset with its metadata\n"
    "  presets                  list the factory presets by category\n"
    "  show NAME                print a factory preset's text\n"
    "  random [--category NAME] [--seed SEED]\n"
    "                           print a random patch (of a category, or from a seed) with its seed\n"
    "  render [OPTIONS]         play a MIDI file (or the built-in demo phrase) into a WAV file\n"
    "    --midi FILE.mid        Standard MIDI File to play (tempo changes honoured)\n"
    "    --preset NAME_OR_FILE  apply a factory preset or a .preset file before playing\n"
    "    -o, --output FILE.wav  output file (default: render.wav)\n"
    "    --rate HZ              sample rate (default: 48000)\n"
    "    --block N              frames per process call (default: 512)\n"
    "    --tail SECONDS         time rendered after the last event (default: 2)\n"
    "    --param NAME_OR_ID=VALUE\n"
    "                           set a parameter before playing; VALUE is a number in the\n"
    "                           parameter's units or its text (e.g. Wave=Sawtooth); repeatable\n"
    "    --pcm24                write 24-bit PCM instead of 32-bit float\n"
    "    --scl FILE.scl         play in a Scala scale (kept as a project keeps it)\n"
    "    --kbm FILE.kbm         with this Scala keyboard mapping (default: the 1/1 on middle C)\n"
    "  edit [OPTIONS]           open the editor in a window (no audio); prints each parameter\n"
    "                           change the host receives; ends when the window is closed\n"
    "    --preset NAME_OR_FILE  apply a factory preset or a .preset file first\n"
    "    --scale S              the host's scale, 0.5 to 4 (default: 1)\n"
    "  play [OPTIONS]           a JACK instrument: the client \"PolyZorbel\" with a MIDI input and\n"
    "                           two audio outputs, the editor in a window; the sound is saved on\n"
    "                           exit and restored at start ($XDG_STATE_HOME/poly-zorbel/\n"
    "                           standalone.state); ends with the window, Ctrl+C or SIGTERM\n"
    "    --connect              wire the outputs to the first physical playback ports and every\n"
    "                           physical MIDI capture port to the input (the default)\n"
    "    --no-connect           leave the wiring to you\n"
    "    --midi-in PORT         wire this MIDI port to the input (instead of the physical ones);\n"
    "                           repeatable\n"
    "    --preset NAME_OR_FILE  apply a factory preset or a .preset file over the saved sound\n"
    "    --scale S              the editor's scale, 0.5 to 4 (default: 1)\n"
    "  snapshot -o FILE.png [OPTIONS]\n"
    "                           the editor rendered headless, every control showing its value\n"
    "    --scale S              device scale (default: 1; the pictures exist at 1, 1.5 and 2)\n"
    "    --page chorus|delay|reverb\n"
    "                           the effects page shown (default: chorus)\n"
    "    --preset NAME_OR_FILE  show a factory preset or a .preset file\n"
    "    --param NAME_OR_ID=VALUE\n"
    "                           set a parameter first, as for render; repeatable\n"
    "    --hover CONTROL        the pointer resting on a control (svg id, e.g. knob.reso), its\n"
    "                           tooltip shown\n"
    "    --open browser|matrix|tuning\n"
    "                           the preset browser, the modulation-matrix panel or the program\n"
    "                           field's tuning menu open over the editor\n"
    "    --search TEXT          typed into the open browser's search field\n"
    "  --help                   this text\n"
    "\n"
    "The plug-in is looked for in this order: --plugin PATH, next to this program, in ../lib/clap/\n"
    "beside it (where cmake --install puts both), ~/.clap/, /usr/lib/clap/.\n";

// An explicit path is final: if nothing exists there, the search stops with an error instead of
// falling back to an installed copy. Without one, the first existing candidate wins, so the order
// of the push_back calls is the order of precedence.
std::string locate_plugin(const std::optional<std::string>& given) {
  if (given) {
    if (!fs::exists(*given)) fail("plug-in not found: " + *given);
    return *given;
  }
  std::vector<fs::path> candidates;
  std::error_code ec;
  // The link leads to the real executable, so a command started through a symbolic link elsewhere
  // still searches beside the program itself. The error_code overload doesn't throw for an
  // unreadable link: the two candidates relative to the program are then left out and the others
  // still count.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    candidates.push_back(self.parent_path() / PLUGIN_FILE);
    // An installed command: <prefix>/bin/polyzorbel beside <prefix>/lib/clap/PolyZorbel.clap.
    candidates.push_back(self.parent_path().parent_path() / "lib" / "clap" / PLUGIN_FILE);
  }
  // An empty HOME is treated like an unset one; otherwise the candidate would be the relative path
  // .clap/PolyZorbel.clap, which depends on the current directory.
  if (const char* home = std::getenv("HOME"); home && *home) {
    candidates.push_back(fs::path(home) / ".clap" / PLUGIN_FILE);
  }
  candidates.push_back(fs::path("/usr/lib/clap") / PLUGIN_FILE);
  for (const auto& c : candidates) {
    if (fs::exists(c)) return c.string();
  }
  // Lists just the candidates that were built, so a missing HOME or an unreadable link shows as a
  // shorter list.
  std::string where;
  for (const auto& c : candidates) where += "\n  " + c.string();
  fail(std::string("cannot find ") + PLUGIN_FILE + "; looked in:" + where + "\n(use --plugin PATH)");
}

// Returns the contents of a JSON string without the surrounding quotes, which the callers' format
// strings supply. Bytes from 0x20 up, other than the quote and the backslash, pass through
// unchanged, so UTF-8 text stays as it is.
std::string json_escape(const std::string& s) {
  std::string out;
  // The loop variable has to be unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be
  // negative, pass the test c < 0x20 and be escaped as a control character.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// Joins the names with commas and no spaces, in the order of the add calls below: a stepped,
// automatable parameter gives "stepped,automatable". Flags not listed here are left out, and no
// known flag gives an empty string.
std::string flag_names(uint32_t flags) {
  std::string s;
  auto add = [&](uint32_t bit, const char* name) {
    if (!(flags & bit)) return;
    if (!s.empty()) s += ',';
    s += name;
  };
  add(CLAP_PARAM_IS_STEPPED, "stepped");
  add(CLAP_PARAM_IS_ENUM, "enum");
  add(CLAP_PARAM_IS_AUTOMATABLE, "automatable");
  add(CLAP_PARAM_IS_HIDDEN, "hidden");
  add(CLAP_PARAM_IS_MODULATABLE, "modulatable");
  return s;
}

// How far down a modulation may reach: "global", then per note id, key, channel and port.
std::string modulation_scope(uint32_t flags) {
  // "global" is there whatever the flags are, so cmd_info calls this only for rows that have
  // CLAP_PARAM_IS_MODULATABLE. With the note id and key bits set as well, the result is "global,
  // note id, key".
  std::string s = "global";
  if (flags & CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID) s += ", note id";
  if (flags & CLAP_PARAM_IS_MODULATABLE_PER_KEY) s += ", key";
  if (flags & CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL) s += ", channel";
  if (flags & CLAP_PARAM_IS_MODULATABLE_PER_PORT) s += ", port";
  return s;
}

// The names of the note dialects in a set of them.
std::vector<std::string> dialect_names(uint32_t dialects) {
  // The order is that of the tests below, not one of preference, and unknown bits are dropped.
  // Callers pass the single preferred dialect through here too and must expect an empty result.
  std::vector<std::string> names;
  if (dialects & CLAP_NOTE_DIALECT_CLAP) names.emplace_back("CLAP");
  if (dialects & CLAP_NOTE_DIALECT_MIDI) names.emplace_back("MIDI");
  if (dialects & CLAP_NOTE_DIALECT_MIDI_MPE) names.emplace_back("MIDI MPE");
  if (dialects & CLAP_NOTE_DIALECT_MIDI2) names.emplace_back("MIDI 2");
  return names;
}

// Gathers everything from the plug-in first and then prints it in one of two forms, so JSON and
// text report the same data. Extensions are optional: a missing one drops its line, or gives 0 for
// the latency.
int cmd_info(Session& s, bool json) {
  Plugin& p = *s.plugin;
  const clap_plugin_descriptor_t* d = p.descriptor();
  const auto* ports = p.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  const auto* notes = p.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
  const auto* latency = p.extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
  std::vector<std::string> features;
  // The feature list is an array ended by a null pointer, and the array pointer itself may be
  // null.
  for (auto f = d->features; f && *f; ++f) features.emplace_back(*f);

  // Keeps the default's display text with the parameter's info, so that the plug-in is asked once
  // and both output forms use the answer.
  struct Row {
    clap_param_info_t info;
    std::string text;
  };
  std::vector<Row> rows;
  for (uint32_t i = 0; i < p.param_count(); ++i) {
    // A parameter whose info can't be read is skipped, so a position in rows need not equal the
    // plug-in's parameter index; later lookups go by id.
    if (auto info = p.param_info(i)) {
      rows.push_back({*info, p.value_to_text(info->id, info->default_value).value_or("")});
    }
  }
  clap_audio_port_info_t out_port{};
  // The short-circuit order matters: the extension must exist before count is called, and a port
  // must exist before port 0 is asked for. Only the first output port is reported. The note input
  // below follows the same pattern.
  const bool has_out = ports && ports->count(p.clap(), false) > 0 && ports->get(p.clap(), 0, false, &out_port);
  clap_note_port_info_t in_port{};
  const bool has_in = notes && notes->count(p.clap(), true) > 0 && notes->get(p.clap(), 0, true, &in_port);
  const uint32_t latency_frames = latency ? latency->get(p.clap()) : 0;
  const auto pages = p.remote_pages().value_or(std::vector<clap_remote_controls_page_t>{});
  // A page slot as the parameter's name; "-" for an empty slot.
  const auto slot_name = [&](clap_id id) -> std::string {
    if (id == CLAP_INVALID_ID) return "-";
    for (const auto& r : rows) {
      if (r.info.id == id) return r.info.name;
    }
    // A page may refer to an id that has no row; it is shown by number, for example "#17", rather
    // than dropped.
    return "#" + std::to_string(id);
  };

  if (json) {
    std::printf("{\n  \"id\": \"%s\",\n  \"name\": \"%s\",\n  \"vendor\": \"%s\",\n  \"version\": \"%s\",\n",
                json_escape(d->id).c_str(), json_escape(d->name).c_str(), json_escape(d->vendor).c_str(),
                json_escape(d->version).c_str());
    std::printf("  \"features\": [");
    for (std::size_t i = 0; i < features.size(); ++i)
      std::printf("%s\"%s\"", i ? ", " : "", json_escape(features[i]).c_str());
    std::printf("],\n  \"latency\": %u,\n", latency_frames);
    // The optional entries carry their own trailing comma. That stays valid JSON because "params"
    // is printed after them in every case.
    if (has_out)
      std::printf("  \"audio_output\": {\"name\": \"%s\", \"channels\": %u},\n",
                  json_escape(out_port.name).c_str(), out_port.channel_count);
    if (has_in) {
      std::printf("  \"note_input\": {\"name\": \"%s\", \"dialects\": [", json_escape(in_port.name).c_str());
      const auto dialects = dialect_names(in_port.supported_dialects);
      for (std::size_t i = 0; i < dialects.size(); ++i) {
        std::printf("%s\"%s\"", i ? ", " : "", dialects[i].c_str());
      }
      const auto preferred = dialect_names(in_port.preferred_dialect);
      // An unset or unknown preferred dialect becomes an empty string; front() on an empty vector
      // would be undefined behaviour.
      std::printf("], \"preferred_dialect\": \"%s\"},\n",
                  preferred.empty() ? "" : preferred.front().c_str());
    }
    std::printf("  \"params\": [\n");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& r = rows[i];
      std::printf("    {\"id\": %u, \"name\": \"%s\", \"flags\": \"%s\", \"min\": %.9g, \"max\": %.9g, "
                  "\"default\": %.9g, \"default_text\": \"%s\"}%s\n",
                  r.info.id, json_escape(r.info.name).c_str(), flag_names(r.info.flags).c_str(),
                  r.info.min_value, r.info.max_value, r.info.default_value, json_escape(r.text).c_str(),
                  i + 1 < rows.size() ? "," : "");
    }
    std::printf("  ],\n  \"remote_pages\": [\n");
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const auto& page = pages[i];
      std::printf("    {\"id\": %u, \"section\": \"%s\", \"name\": \"%s\", \"params\": [", page.page_id,
                  json_escape(page.section_name).c_str(), json_escape(page.page_name).c_str());
      for (std::size_t k = 0; k < CLAP_REMOTE_CONTROLS_COUNT; ++k) {
        const clap_id id = page.param_ids[k];
        // Empty slots are kept as null, so that a parameter's place in the array is still its slot
        // on the page. The text form shows the same slots as "-".
        if (id == CLAP_INVALID_ID) std::printf("%snull", k ? ", " : "");
        else std::printf("%s%u", k ? ", " : "", id);
      }
      std::printf("]}%s\n", i + 1 < pages.size() ? "," : "");
    }
    std::printf("  ]\n}\n");
    return 0;
  }
  std::printf("%s (%s) %s by %s\n", d->name, d->id, d->version, d->vendor);
  std::printf("features:");
  for (const auto& f : features) std::printf(" %s", f.c_str());
  std::printf("\n");
  if (has_out) std::printf("audio output: \"%s\", %u channels\n", out_port.name, out_port.channel_count);
  if (has_in) {
    std::printf("note input: \"%s\", dialects:", in_port.name);
    const auto preferred = dialect_names(in_port.preferred_dialect);
    for (const auto& name : dialect_names(in_port.supported_dialects)) {
      // Compared by name, since both lists come from dialect_names; when there is no known
      // preferred dialect, none is marked.
      const bool first_choice = !preferred.empty() && preferred.front() == name;
      std::printf(" %s%s", name.c_str(), first_choice ? " (preferred)" : "");
    }
    std::printf("\n");
  }
  std::printf("latency: %u frames\n\n", latency_frames);
  std::printf("%4s  %-20s %-26s %10s %10s %10s  %s\n", "id", "name", "flags", "min", "max", "default",
              "default text");
  for (const auto& r : rows) {
    std::printf("%4u  %-20s %-26s %10.4g %10.4g %10.4g  %s\n", r.info.id, r.info.name,
                flag_names(r.info.flags).c_str(), r.info.min_value, r.info.max_value, r.info.default_value,
                r.text.c_str());
  }
  // Set by the first modulatable parameter, which also prints the heading; a plug-in without any
  // gets no empty section.
  bool modulatable = false;
  for (const auto& r : rows) {
    if (!(r.info.flags & CLAP_PARAM_IS_MODULATABLE)) continue;
    if (!modulatable) std::printf("\nmodulatable (an offset in the parameter's units, by scope):\n");
    modulatable = true;
    std::printf("%4u  %-20s %s\n", r.info.id, r.info.name, modulation_scope(r.info.flags).c_str());
  }
  if (!pages.empty()) std::printf("\nremote control pages:\n");
  for (const auto& page : pages) {
    std::printf("%4u  %s / %s:", page.page_id, page.section_name, page.page_name);
    for (const clap_id id : page.param_ids) std::printf("  %s", slot_name(id).c_str());
    std::printf("\n");
  }
  return 0;
}

// ---- presets ----

int cmd_presets() {
  // A heading is printed whenever the category differs from the previous preset's, so this relies
  // on the table being grouped by category: one split into two runs would get two headings. The
  // names are string views without a promised terminating null, hence the explicit lengths in the
  // printf calls.
  std::string_view category;
  for (const auto& f : zorbel::FACTORY_PRESETS) {
    if (f.category != category) {
      category = f.category;
      std::printf("%.*s\n", static_cast<int>(category.size()), category.data());
    }
    std::printf("  %.*s\n", static_cast<int>(f.name.size()), f.name.data());
  }
  return 0;
}

int cmd_show(const std::string& name) {
  const auto* f = find_factory(name);
  if (!f) fail("no factory preset is named \"" + name + "\" (see polyzorbel presets)");
  // Written by length and with nothing added, so that redirected output holds exactly the preset's
  // text.
  std::fwrite(f->text.data(), 1, f->text.size(), stdout);
  return 0;
}

// Returns the index into zorbel::FLAVOURS, the same numbering that zorbel::flavour_of gives for a
// seed; cmd_random compares the two directly. Case is ignored, and an unknown name fails with the
// list of valid ones.
uint32_t flavour_named(const std::string& name) {
  for (uint32_t i = 0; i < zorbel::FLAVOUR_COUNT; ++i) {
    if (same_ignoring_ascii_case(zorbel::FLAVOURS[i], name)) return i;
  }
  std::string known;
  for (auto f : zorbel::FLAVOURS) {
    known += ' ';
    known += f;
  }
  fail("unknown category \"" + name + "\"; the categories are:" + known);
}

// The seed alone decides the flavour, so a category can't be imposed on a seed: it is either
// checked against the given one or used to choose among random ones. The seed is passed on to the
// printed preset, so that the patch can be made again with --seed.
int cmd_random(const std::optional<std::string>& category, const std::optional<std::string>& seed_text) {
  std::optional<uint32_t> flavour;
  if (category) flavour = flavour_named(*category);
  weftline_presets::Seed seed;
  if (seed_text) {
    const auto parsed = weftline_presets::Seed::parse(*seed_text);
    if (!parsed) fail("\"" + *seed_text + "\" is not a seed (five characters of 0-9 and A-Z without I, L, O, U)");
    seed = *parsed;
    // Both options together are accepted if they agree; a contradiction is an error, rather than
    // one silently winning.
    if (flavour && zorbel::flavour_of(seed) != *flavour) {
      fail("seed " + seed.text() + " makes a " + std::string(zorbel::FLAVOURS[zorbel::flavour_of(seed)]) +
           " patch, not a " + std::string(zorbel::FLAVOURS[*flavour]) + " one");
    }
  } else {
    std::random_device device;
    // Draws until the seed's flavour fits the category. Without a category the first draw is
    // taken. The loop ends only because each flavour is expected to have seeds; a flavour that no
    // seed can give would keep it running for ever.
    do {
      seed.value = device() & weftline_presets::Seed::MASK;
    } while (flavour && zorbel::flavour_of(seed) != *flavour);
  }
  // The generator starts from the seed and random_sound takes its numbers from it, so any extra
  // draw put in between would change the patch that an existing seed gives.
  weftline_presets::Rng state(seed.rng());
  const weftline_presets::RandomPatch patch = zorbel::random_sound(state, zorbel::param_defaults());
  std::fputs(zorbel::patch_preset(patch, seed).to_text(zorbel::PARAMS).c_str(), stdout);
  return 0;
}

// ---- render ----

struct RenderOptions {
  // Without a file, cmd_render plays demo_phrase.
  std::optional<std::string> midi;
  std::optional<std::string> preset;
  std::string output = "render.wav";
  double rate = 48000.0;
  uint32_t block = 512;
  double tail = 2.0;
  bool pcm24 = false;
  // Kept as the raw NAME_OR_ID=VALUE text, because names and units can be resolved only once the
  // plug-in is loaded.
  std::vector<std::string> params;
  std::optional<std::string> scl;
  // Has an effect only together with scl; run rejects it alone.
  std::optional<std::string> kbm;
};

// Plays a Scala tuning through the plug-in's state, where a project keeps it: the files are read
// here first, so that their problems are named by file and line.
void load_tuning(Plugin& p, const std::string& scl, const std::optional<std::string>& kbm) {
  // Fails at once with the reader's own message, so the code below deals only with files that were
  // read.
  auto text = [](const std::string& path) {
    weftline::Result<std::string> read = weftline::read_tuning_file(path);
    if (!read) fail(read.error());
    return std::move(*read);
  };
  // Each file is held as its path and its text; without a keyboard mapping both of its strings are
  // empty.
  weftline::TuningFiles files{scl, text(scl), kbm.value_or(""), kbm ? text(*kbm) : ""};
  // The parsed tuning is used only as a check and then dropped: what goes to the plug-in is the
  // text of the files, packed into the state as pairs.
  if (const auto tuning = zorbel::read_tuning(files); !tuning) fail(tuning.error());
  weftline::UiPairs pairs;
  weftline::append_tuning_pairs(files, pairs);
  // A state holds the parameters as well as the tuning, so this one carries the default for every
  // parameter. It therefore has to be loaded before any preset or --param value takes effect,
  // which is why cmd_render does this first and sends those values as events.
  const std::vector<uint8_t> state = weftline_shell::encode(
      zorbel::PARAMS, zorbel::param_defaults(), pairs, std::numeric_limits<float>::quiet_NaN());
  if (!p.load_state(state)) fail("the plug-in refused the tuning");
}

// The built-in demo phrase: a short progression with a melody on top, 120 BPM.
void demo_phrase(EventList& events, double rate) {
  // Half a second per beat, in frames: at 48000 Hz a beat is 24000 frames, so at(3.8) is frame
  // 91200. Each position is rounded from its own beat count, so rounding errors don't add up.
  const double beat = 0.5 * rate;
  auto at = [&](double beats) { return static_cast<uint64_t>(std::llround(beats * beat)); };
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    for (int key : chords[bar]) {
      events.note_on(at(bar * 4.0), static_cast<int16_t>(key), 0.7);
      events.note_off(at(bar * 4.0 + 3.8), static_cast<int16_t>(key), 0.3);
    }
  }
  // One note per beat, held for 0.9 of it. The gap matters for repeated keys: at 48000 Hz the
  // fifth note (76) ends at frame 117600 and the next 76 starts at 120000, so a release can't hit
  // the note after it. These calls start again at time 0 after the chords, so the events are not
  // added in time order.
  const int melody[] = {76, 74, 72, 74, 76, 76, 76, 74, 74, 74, 76, 79, 76, 74, 72, 71};
  for (int i = 0; i < 16; ++i) {
    events.note_on(at(i), static_cast<int16_t>(melody[i]), 0.9);
    events.note_off(at(i + 0.9), static_cast<int16_t>(melody[i]), 0.5);
  }
  // The two data bytes are the low and high seven bits of the bend: 0x50 * 128 = 10240, which is
  // 2048 above the centre of 8192, a quarter of the way up. The second message, 0x40 * 128 = 8192,
  // returns to the centre one beat later.
  events.midi(at(8), 0xE0, 0x00, 0x50);  // a little bend up and back
  events.midi(at(9), 0xE0, 0x00, 0x40);
}

// Adds the file's channel messages to events, with times converted from seconds to frames.
// Metadata and messages that channel_message doesn't accept are skipped, and a file that leaves
// nothing to play is an error rather than a silent recording.
void load_midi(EventList& events, const std::string& path, double rate) {
  if (!fs::is_regular_file(path)) fail("cannot read MIDI file \"" + path + "\"");
  // libsmf reports what it dislikes through GLib's log ("CRITICAL" lines); the message below says it
  // plainly, so libsmf's own go nowhere while it reads.
  const GLogFunc previous = g_log_set_default_handler(
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  smf_t* smf = smf_load(path.c_str());
  // The handler is global to the process, so it is put back before the result is tested; otherwise
  // a failed load would leave GLib's log muted.
  g_log_set_default_handler(previous, nullptr);
  if (!smf) fail("\"" + path + "\" is not a readable Standard MIDI File");
  std::size_t count = 0;
  while (smf_event_t* e = smf_get_next_event(smf)) {
    if (smf_event_is_metadata(e) || e->midi_buffer_length < 1) continue;
    const auto event = weftline_host::channel_message(
        {e->midi_buffer, static_cast<std::size_t>(e->midi_buffer_length)});
    if (!event) continue;  // channel messages only
    // libsmf has already applied the tempo map to time_seconds, so only the rate is left: 1.5 s at
    // 48000 Hz is frame 72000. The clamp matters because a negative time would turn into a huge
    // unsigned frame number and stretch the render.
    const auto time = static_cast<uint64_t>(std::llround(std::max(0.0, e->time_seconds) * rate));
    events.raw(time, event->header());
    ++count;
  }
  smf_delete(smf);
  if (count == 0) fail("\"" + path + "\" holds no notes or channel messages");
}

// Accepts a name or a decimal id. The name is tried first, so a parameter whose name is a number
// is preferred to the one with that id.
clap_id resolve_param(Plugin& p, const std::string& key) {
  if (auto id = p.param_id_by_name(key)) return *id;
  char* end = nullptr;
  const unsigned long n = std::strtoul(key.c_str(), &end, 10);
  // The whole key must be a number: "12abc" stops at the "a" and is refused. The test for an empty
  // key is needed because strtoul reads "" as 0 with nothing left over, which would pick the
  // parameter with id 0.
  if (!key.empty() && *end == '\0') {
    for (uint32_t i = 0; i < p.param_count(); ++i) {
      if (auto info = p.param_info(i); info && info->id == n) return info->id;
    }
  }
  fail("unknown parameter \"" + key + "\" (see polyzorbel info)");
}

double resolve_value(Plugin& p, clap_id id, const std::string& text) {
  // The plug-in's own parser accepts what it displays: numbers with units, labels, "-inf".
  if (auto v = p.text_to_value(id, text.c_str())) return *v;
  fail("cannot read \"" + text + "\" as a value of parameter " + std::to_string(id));
}

// Amplitude to decibels relative to full scale: 1.0 gives 0 and 0.5 about -6.0. Silence gives
// -INFINITY, which printf shows as "-inf".
double to_db(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -INFINITY; }

// Collects the whole performance as timed events first, then pulls it through the plug-in block by
// block into the file. Problems in presets, assignments and the MIDI file show up before the
// output is opened, so they don't overwrite an earlier recording.
int cmd_render(Session& s, const RenderOptions& o) {
  Plugin& p = *s.plugin;
  if (o.scl) load_tuning(p, *o.scl, o.kbm);
  EventList events;
  if (o.preset) {
    // Every row, as loading a preset does: rows the preset leaves out return to their defaults.
    const std::vector<float> values = preset_values(*o.preset);
    for (uint32_t row = 0; row < values.size(); ++row) {
      // The index into values is the row in zorbel::PARAMS. Rows without an id can't be addressed
      // by a parameter event and are passed over.
      if (const auto id = zorbel::PARAMS[row].id()) events.param(0, *id, values[row]);
    }
  }
  for (const auto& assignment : o.params) {
    // Splits at the first "=", so the value may contain further ones. Assignments are added after
    // the preset's values at the same time 0, and repeated ones in the order of the command line.
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) fail("--param expects NAME_OR_ID=VALUE, got \"" + assignment + "\"");
    const clap_id id = resolve_param(p, assignment.substr(0, eq));
    events.param(0, id, resolve_value(p, id, assignment.substr(eq + 1)));
  }
  if (o.midi) {
    load_midi(events, *o.midi, o.rate);
  } else {
    demo_phrase(events, o.rate);
  }

  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(o.rate));
  info.channels = 2;
  info.format = SF_FORMAT_WAV | (o.pcm24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
  // Opened before activation, so that an unwritable path is reported without rendering anything.
  SNDFILE* file = sf_open(o.output.c_str(), SFM_WRITE, &info);
  if (!file) fail("cannot write \"" + o.output + "\": " + sf_strerror(nullptr));

  // The length in frames. The demo phrase at the default settings has its last event at beat 15.9,
  // frame 381600; two seconds of tail add 96000, giving 477600 frames or 9.95 s.
  const uint64_t total = events.last_time() + static_cast<uint64_t>(std::llround(o.tail * o.rate));
  // The minimum of one frame is needed because the final block may be shorter than the rest. The
  // CLAP order is activate, start processing, process, and the reverse on the way out.
  if (!p.activate(o.rate, 1, o.block)) {
    sf_close(file);
    fail("the plug-in refused to activate at " + std::to_string(o.rate) + " Hz");
  }
  p.start_processing();

  AudioOut out(2, o.block);
  // Two samples per frame, sized once for the largest block and reused.
  std::vector<float> interleaved(2 * o.block);
  double peak = 0.0, sum_squares = 0.0;
  const bool progress = isatty(STDERR_FILENO);
  // No percentage has this value, so the first block draws the bar.
  int shown = -1;
  const auto started = std::chrono::steady_clock::now();
  for (uint64_t pos = 0; pos < total; pos += o.block) {
    // The final block takes what is left: 477600 frames in blocks of 512 make 932 full blocks and
    // one of 416.
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(o.block, total - pos));
    // With --tail 0 the last event's time equals total, just past the final frame; this flag tells
    // events.block that no later block will follow.
    const bool last = pos + n >= total;
    if (p.process(n, events.block(pos, n, last), &out) == CLAP_PROCESS_ERROR) {
      sf_close(file);
      fail("the plug-in failed to process a block");
    }
    for (uint32_t i = 0; i < n; ++i) {
      for (int c = 0; c < 2; ++c) {
        const float v = out.data[c][i];
        // libsndfile expects the channels alternating within each frame: the right sample of frame
        // 3 goes to index 7.
        interleaved[2 * i + c] = v;
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
        sum_squares += static_cast<double>(v) * v;
      }
    }
    if (sf_writef_float(file, interleaved.data(), n) != n) {
      sf_close(file);
      fail("writing \"" + o.output + "\" failed: " + sf_strerror(file));
    }
    // Drawn on stderr and only on a terminal, so logs and the result line on stdout stay free of
    // it.
    if (progress) {
      const int percent = static_cast<int>(100.0 * static_cast<double>(pos + n) / static_cast<double>(total));
      // Redraws only when the whole percentage changes, not for each block. The precision cuts the
      // string of 40 marks to length, so 50 % shows 20 marks padded to 40 columns, and "\r"
      // returns to the start of the same line.
      if (percent != shown) {
        shown = percent;
        const int bar = percent * 40 / 100;
        std::fprintf(stderr, "\r[%-40.*s] %3d%%", bar, "########################################", percent);
      }
    }
  }
  const double seconds_taken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (progress) std::fprintf(stderr, "\n");
  p.stop_processing();
  p.deactivate();
  // Closing completes the file, so an error here means that the recording may be incomplete even
  // though each write succeeded.
  if (sf_close(file) != 0) fail("closing \"" + o.output + "\" failed");

  const double length = static_cast<double>(total) / o.rate;
  // Divided by two samples per frame, since sum_squares covers both channels. The test avoids 0 /
  // 0 when there are no frames, as with a single event at time 0 and no tail.
  const double rms = total ? std::sqrt(sum_squares / (2.0 * static_cast<double>(total))) : 0.0;
  std::printf("%s: %.2f s, peak %.1f dBFS, RMS %.1f dBFS, %.1fx real time\n", o.output.c_str(), length,
              to_db(peak), to_db(rms), seconds_taken > 0 ? length / seconds_taken : INFINITY);
  return 0;
}

// The editor's scale as `edit` and `play` take it.
double editor_scale(const std::string& text) {
  const double scale = parse_number(text, "scale");
  // Written as a negated range so that a NaN, for which every comparison is false, is rejected
  // too. Both limits are allowed.
  if (!(scale >= polyzorbel::MIN_SCALE && scale <= polyzorbel::MAX_SCALE)) {
    char range[64];
    std::snprintf(range, sizeof range, "--scale must be between %g and %g", polyzorbel::MIN_SCALE,
                  polyzorbel::MAX_SCALE);
    fail(range);
  }
  return scale;
}

// Reads leading options up to the first word that doesn't start with "--", takes that as the
// command and gives the rest to its branch. One index, i, runs through all of it, and the branches
// check their options before doing any work. Returns the exit status; errors leave through fail().
int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::string> plugin_path;
  std::size_t i = 0;
  // Moves i onto the value and returns a copy; the caller's own ++i then steps past it. For
  // "--plugin X info", i goes from 0 to 1 here and to 2, the command, in the loop. The next
  // argument is taken whatever it looks like, so a value may begin with a dash.
  auto value_of = [&](const std::string& flag) -> std::string {
    if (i + 1 >= args.size()) fail(flag + " needs a value");
    return args[++i];
  };
  while (i < args.size() && args[i].rfind("--", 0) == 0) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (args[i] == "--plugin") {
      // A branch that accepts --plugin after the command writes to the same variable, so the later
      // one wins.
      plugin_path = value_of("--plugin");
      ++i;
      continue;
    }
    fail("unknown option " + args[i] + "\n\n" + USAGE);
  }
  if (i >= args.size()) fail(std::string("no command given\n\n") + USAGE);
  const std::string command = args[i++];

  if (command == "info") {
    bool json = false;
    for (; i < args.size(); ++i) {
      if (args[i] == "--json") json = true;
      else if (args[i] == "--plugin") plugin_path = value_of("--plugin");
      else fail("unknown option for info: " + args[i]);
    }
    Session s(locate_plugin(plugin_path));
    return cmd_info(s, json);
  }
  if (command == "render") {
    RenderOptions o;
    for (; i < args.size(); ++i) {
      // The reference stays valid while value_of moves i, because args itself isn't changed; a
      // still names the option in the error message.
      const std::string& a = args[i];
      if (a == "--midi") o.midi = value_of(a);
      else if (a == "--preset") o.preset = value_of(a);
      else if (a == "-o" || a == "--output") o.output = value_of(a);
      else if (a == "--rate") o.rate = parse_number(value_of(a), "sample rate");
      else if (a == "--block") o.block = static_cast<uint32_t>(parse_number(value_of(a), "block size"));
      else if (a == "--tail") o.tail = parse_number(value_of(a), "tail length");
      else if (a == "--param") o.params.push_back(value_of(a));
      else if (a == "--pcm24") o.pcm24 = true;
      else if (a == "--scl") o.scl = value_of(a);
      else if (a == "--kbm") o.kbm = value_of(a);
      else if (a == "--plugin") plugin_path = value_of(a);
      else fail("unknown option for render: " + a);
    }
    // cmd_render looks at the mapping only when there is a scale, so a lone --kbm would otherwise
    // be ignored without a word.
    if (o.kbm && !o.scl) fail("--kbm needs a scale (--scl FILE)");
    // The negated form also rejects NaN. The range is checked before the plug-in is loaded, and
    // the code that follows divides by the rate and multiplies with it.
    if (!(o.rate >= 1000.0 && o.rate <= 768000.0)) fail("sample rate must be between 1000 and 768000 Hz");
    if (o.block < 1 || o.block > 65536) fail("block size must be between 1 and 65536 frames");
    if (o.tail < 0.0 || o.tail > 600.0) fail("tail must be between 0 and 600 seconds");
    Session s(locate_plugin(plugin_path));
    return cmd_render(s, o);
  }
  if (command == "index") {
    for (; i < args.size(); ++i) {
      if (args[i] == "--plugin") plugin_path = value_of("--plugin");
      else fail("unknown option for index: " + args[i]);
    }
    return polyzorbel::cmd_index(locate_plugin(plugin_path));
  }
  if (command == "presets") {
    if (i < args.size()) fail("presets takes no arguments");
    return cmd_presets();
  }
  if (command == "show") {
    // Exactly one argument must remain, so a name with spaces has to be quoted in the shell.
    if (i + 1 != args.size()) fail("show needs exactly one preset name");
    return cmd_show(args[i]);
  }
  if (command == "random") {
    std::optional<std::string> category, seed;
    for (; i < args.size(); ++i) {
      if (args[i] == "--category") category = value_of(args[i]);
      else if (args[i] == "--seed") seed = value_of(args[i]);
      else fail("unknown option for random: " + args[i]);
    }
    return cmd_random(category, seed);
  }
  if (command == "edit") {
    polyzorbel::EditOptions o;
    std::optional<std::string> preset;
    for (; i < args.size(); ++i) {
      if (args[i] == "--preset") preset = value_of(args[i]);
      else if (args[i] == "--scale") o.scale = editor_scale(value_of(args[i]));
      else if (args[i] == "--plugin") plugin_path = value_of(args[i]);
      else fail("unknown option for edit: " + args[i]);
    }
    // Resolved here, before the plug-in is located, so an unknown preset is reported before a
    // window opens.
    if (preset) o.preset = preset_values(*preset);
    o.plugin_path = locate_plugin(plugin_path);
    return polyzorbel::cmd_edit(o);
  }
  if (command == "play") {
    polyzorbel::PlayOptions o;
    std::optional<std::string> preset;
    for (; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--preset") preset = value_of(a);
      else if (a == "--scale") o.scale = editor_scale(value_of(a));
      else if (a == "--connect") o.connect = true;
      else if (a == "--no-connect") o.connect = false;
      else if (a == "--midi-in") o.midi_inputs.push_back(value_of(a));
      else if (a == "--plugin") plugin_path = value_of(a);
      else fail("unknown option for play: " + a);
    }
    if (preset) o.preset = preset_values(*preset);
    o.plugin_path = locate_plugin(plugin_path);
    // Passes on cmd_play's status, including EXIT_NO_JACK, which lets a script tell a missing JACK
    // server from the general failure status 1.
    return polyzorbel::cmd_play(o);
  }
  if (command == "snapshot") {
    polyzorbel::SnapshotOptions o;
    for (; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--scale") o.scale = static_cast<float>(parse_number(value_of(a), "scale"));
      else if (a == "--page") o.page = value_of(a);
      else if (a == "--preset") o.preset = value_of(a);
      else if (a == "--param") o.params.push_back(value_of(a));
      else if (a == "--hover") o.hover = value_of(a);
      else if (a == "--open") o.open = value_of(a);
      else if (a == "--search") o.search = value_of(a);
      else if (a == "-o" || a == "--output") o.output = value_of(a);
      else fail("unknown option for snapshot: " + a);
    }
    return polyzorbel::cmd_snapshot(o);
  }
  if (command == "help") {
    std::fputs(USAGE, stdout);
    return 0;
  }
  fail("unknown command \"" + command + "\"\n\n" + USAGE);
}

}  // namespace

int main(int argc, char** argv) {
  // Failures from any depth end here, as one message on stderr with the program's name and status
  // 1. Catching them also ensures that the stack unwinds, so destructors such as the Session's run
  // before the process ends.
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "polyzorbel: %s\n", f.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    // Covers library errors, for example a std::filesystem call that throws or a failed
    // allocation, so that they end in a message instead of std::terminate.
    std::fprintf(stderr, "polyzorbel: %s\n", e.what());
    return 1;
  }
}
