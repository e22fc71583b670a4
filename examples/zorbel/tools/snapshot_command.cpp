// polyzorbel snapshot: the whole editor rendered headless, every control showing its parameter.
#include "snapshot_command.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tool_support.hpp"
#include "zorbel/params.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/snapshot.hpp"

namespace polyzorbel {
namespace {

// Turns the options into one zorbel::Snapshot, then renders it and writes the PNG, so an option
// refused by fail() stops the command before the output file is touched. The values start as a
// full set of rows, from the preset or else the defaults, and the assignments are laid over them
// afterwards, which is why a --param wins over the preset.
constexpr const char* PAGES[] = {"chorus", "delay", "reverb"};

// A parameter by its name (ignoring ASCII case) or its CLAP id.
std::size_t row_of(const std::string& key) {
  // Names are tried before ids, so a name made of digits would hide the id it spells.
  for (std::size_t r = 0; r < zorbel::PARAMS.size(); ++r) {
    if (same_ignoring_ascii_case(zorbel::PARAMS[r].name, key)) return r;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(key.c_str(), &end, 10);
  // Ids count from 1 and rows from 0: "3" gives row 2, while "0" is refused. "3x" is refused too,
  // as strtoul stops at the x and leaves end short of the terminator.
  if (!key.empty() && *end == '\0' && id >= 1 && id <= zorbel::PARAMS.size()) return id - 1;
  fail("unknown parameter \"" + key + "\" (see polyzorbel info)");
}

void apply_param(std::vector<float>& values, const std::string& assignment) {
  // The first '=' splits the text, so a later one stays in the value: "a=b=c" gives the key "a"
  // and the text "b=c".
  const auto eq = assignment.find('=');
  if (eq == std::string::npos) fail("--param needs NAME_OR_ID=VALUE, not \"" + assignment + "\"");
  const std::size_t row = row_of(assignment.substr(0, eq));
  const std::string text = assignment.substr(eq + 1);
  const auto& spec = zorbel::PARAMS[row];
  if (auto v = spec.parse(text)) {
    // A readable value outside the range is clamped, not refused. When a parameter is given twice,
    // the later assignment stands.
    values[row] = spec.clamp(*v);
    return;
  }
  fail("cannot read \"" + text + "\" as a value of " + std::string(spec.name));
}

zorbel::SnapshotPanel panel_named(const std::string& name) {
  if (name == "browser") return zorbel::SnapshotPanel::Browser;
  if (name == "matrix") return zorbel::SnapshotPanel::Matrix;
  if (name == "tuning") return zorbel::SnapshotPanel::Tuning;
  fail("unknown panel \"" + name + "\" (browser, matrix or tuning)");
}

}  // namespace

int cmd_snapshot(const SnapshotOptions& o) {
  if (o.output.empty()) fail("snapshot needs -o FILE.png");
  // Written as a negated range so that NaN, for which both comparisons are false, is refused as
  // well.
  if (!(o.scale >= 0.25f && o.scale <= 4.0f)) fail("scale must be between 0.25 and 4");
  zorbel::Snapshot snapshot;
  snapshot.scale = o.scale;
  const auto page = std::find(std::begin(PAGES), std::end(PAGES), o.page);
  if (page == std::end(PAGES)) fail("unknown page \"" + o.page + "\" (chorus, delay or reverb)");
  // The position in PAGES is the page number handed to the renderer, "delay" giving 1, so
  // reordering that array changes which page is drawn.
  snapshot.fx_page = static_cast<uint16_t>(page - std::begin(PAGES));
  if (o.preset) {
    const weftline_model::Preset preset = preset_named(*o.preset);
    snapshot.values = preset.values_for(zorbel::PARAMS);
    snapshot.preset_name = preset.name;
  } else {
    for (const auto& spec : zorbel::PARAMS) snapshot.values.push_back(spec.default_value);
  }
  for (const auto& p : o.params) apply_param(snapshot.values, p);
  if (o.hover) {
    if (!zorbel::control_named(*o.hover)) {
      fail("unknown control \"" + *o.hover + "\" (svg ids such as knob.reso or fader.attack)");
    }
    snapshot.hover = o.hover;
  }
  if (o.open) snapshot.open = panel_named(*o.open);
  // Must follow the --open step, since it looks at the panel chosen there.
  if (!o.search.empty() && snapshot.open != zorbel::SnapshotPanel::Browser) {
    fail("--search types into the browser: it needs --open browser");
  }
  snapshot.search = o.search;
  const weftline_core::Pixmap frame = zorbel::render_snapshot(snapshot);
  // An empty text from write_png means success.
  if (const std::string error = weftline_core::write_png(frame, o.output); !error.empty()) {
    fail("cannot write \"" + o.output + "\": " + error);
  }
  std::printf("%s: %d x %d\n", o.output.c_str(), frame.width(), frame.height());
  return 0;
}

}  // namespace polyzorbel
