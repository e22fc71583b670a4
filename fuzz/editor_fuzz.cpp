// libFuzzer target: the synthesizer's editor view over its real faceplate, driven by raw input
// decoded from the bytes (pointer anywhere, also outside the window, wheel, keys with text and
// modifiers, dropped files, focus loss, scale changes, ticks with time jumps, host values, preset
// loads, panels and file-dialog outcomes). After every event it checks that each value is in its
// range, that undoing every step restores the values the history started from (and redoing them
// the values before), that damage and painted rectangles lie inside the frame, and that the panel
// stack and the compositor's overlays agree.
//
// The presets live in a MemoryStore and the file service is a fake: no user file is touched and no
// dialog runs. Dropped files are written to a temporary folder of the run's own.
//
// Run with scripts/fuzz editor [SECONDS]; CTest replays the kept corpus in fuzz/corpus/editor.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weftline/browser.hpp"
#include "weftline/view.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_core/assets.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_presets/io.hpp"
#include "weftline_presets/memory_store.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

namespace fs = std::filesystem;
using weftline_core::Modifiers;
using weftline_core::RawEvent;

// Past this many events an input adds little but time.
constexpr int MAX_EVENTS = 300;
// The history is undone and redone after every event up to this many steps, then started afresh.
constexpr std::size_t HISTORY_CHECKED = 12;
// The scales a window shows the editor at: zoom steps times the desktop's scale.
constexpr std::array<float, 8> SCALES = {1.0f, 1.25f, 1.5f, 2.0f, 0.75f, 1.75f, 2.5f, 1.125f};
constexpr std::array<std::string_view, 16> KEY_NAMES = {
    "Enter",      "Escape", "Backspace", "Delete", "Tab",      "ArrowUp", "ArrowDown", "ArrowLeft",
    "ArrowRight", "Home",   "End",       "PageUp", "PageDown", "Shift",   "F5",        "Control"};
constexpr std::string_view TEXT_CHARS = "zZyY aA0.-_/é€";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "editor fuzz: %s\n", what);
  std::abort();
}

// The bytes as a stream of small numbers; reads past the end give zeros.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Every read is its own statement: the order of a call's arguments or an operator's operands
  // is the compiler's choice, and an input must decode the same under every compiler.
  uint16_t u16() {
    const uint8_t low = u8();
    return static_cast<uint16_t>(low | (u8() << 8));
  }
  uint32_t u32() {
    const uint16_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  std::pair<float, float> point(float width, float height) {
    const float x = coord(width);
    return {x, coord(height)};
  }
  // A position over the frame and 60 units beyond each edge.
  float coord(float extent) {
    return -60.0f + (extent + 120.0f) * static_cast<float>(u16()) / 65535.0f;
  }
  std::string_view bytes(std::size_t n) {
    n = std::min(n, size_ - pos_);
    const std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }
  Modifiers modifiers() {
    const uint8_t m = u8();
    const bool control = (m & 4) != 0;
    return Modifiers{(m & 1) != 0, (m & 2) != 0, control, control};
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The file service: outcomes come from the input, nothing is shown.
class FakeIo final : public weftline_presets::PresetIo {
 public:
  void export_file(std::string_view, std::string_view) override {}
  void import_file() override {}
  bool import_dropped(std::span<const uint32_t> items) override { return !items.empty(); }
  std::optional<weftline_presets::IoEvent> take_event() override {
    if (events.empty()) return std::nullopt;
    weftline_presets::IoEvent e = std::move(events.front());
    events.pop_front();
    return e;
  }
  bool idle() const override { return events.empty(); }
  std::deque<weftline_presets::IoEvent> events;
};

// A folder of the run's own for dropped files, removed at exit.
const fs::path& drop_folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "editor-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    fs::create_directories(fs::path(pattern) / "folder.preset");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(drop_folder(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

// A preset text: one of the factory's, one from the input, or a factory text with lines changed.
std::string preset_text(Reader& in) {
  const auto& factory = zorbel::FACTORY_PRESETS[in.u8() % zorbel::FACTORY_PRESETS.size()];
  switch (in.u8() % 4) {
    case 0:
      return std::string(factory.text);
    case 1:
      return std::string(in.bytes(in.u8()));
    case 2: {
      std::string text = "# weftline preset\nformat = 1\nname = ";
      text += in.bytes(in.u8() % 24);
      text += '\n';
      for (int n = in.u8() % 6; n > 0; --n) {
        text += "p" + std::to_string(in.u8()) + " = ";
        text += in.bytes(in.u8() % 12);
        text += '\n';
      }
      return text;
    }
    default: {
      std::string text(factory.text);
      text += in.bytes(in.u8());
      return text;
    }
  }
}

// Up to three dropped paths: preset and library files written now, a folder, a missing file.
std::vector<std::string> dropped_paths(Reader& in) {
  static constexpr std::array<std::string_view, 5> EXTENSIONS = {".preset", ".presetbank",
                                                                 ".PRESET", ".txt", ""};
  std::vector<std::string> paths;
  for (int n = 1 + in.u8() % 3; n > 0; --n) {
    const uint8_t kind = in.u8() % 6;
    if (kind == 4) {
      paths.push_back((drop_folder() / "folder.preset").string());
    } else if (kind == 5) {
      paths.push_back((drop_folder() / "missing.preset").string());
    } else {
      const fs::path path = drop_folder() / ("drop" + std::to_string(paths.size()) +
                                             std::string(EXTENSIONS[in.u8() % EXTENSIONS.size()]));
      std::string text = preset_text(in);
      if (kind == 3) {  // a library of two presets
        const std::string name(in.bytes(in.u8() % 16));
        text = "# weftline preset library\nformat = 1\n\n[" + name + "]\n" + text + "\n[Two]\n" +
               preset_text(in);
      }
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
      paths.push_back(path.string());
    }
  }
  return paths;
}

std::vector<float> defaults() {
  std::vector<float> values;
  for (const auto& spec : zorbel::PARAMS) values.push_back(spec.default_value);
  return values;
}

// The editor of a new instance, its view, the audio end of its link and the history's origin.
struct Session {
  explicit Session(weftline_bridge::Bridge bridge)
      : engine(std::move(bridge.engine)),
        cell(zorbel::state(
            std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor)))) {
    auto state = cell.write();
    state->set_app_version({zorbel::INFO.name, zorbel::INFO.version});
    state->set_presets(std::make_unique<weftline_presets::MemoryStore>(), zorbel::FACTORY_PRESETS);
    state->set_preset_io(io);
    view = std::make_unique<weftline::EditorView>(
        cell, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(zorbel::FACEPLATE,
                                                        weftline_core::FACEPLATE_FILL));
    start = to_vector(state->model().values());
  }
  ~Session() {
    // The window closes: the view goes before the state's other users.
    view.reset();
  }

  static std::vector<float> to_vector(std::span<const float> values) {
    return {values.begin(), values.end()};
  }

  weftline_bridge::EngineEnd engine;
  weftline::SharedCell<weftline::EditorState> cell;
  std::shared_ptr<FakeIo> io = std::make_shared<FakeIo>();
  std::unique_ptr<weftline::EditorView> view;
  weftline_core::Pixmap frame{1, 1};
  std::vector<float> start;  // the values the undo history starts from
  // A host value arrived during a drag: the drag's step runs from the drag's start, across the
  // host's value, so the history leads back to the start only once it is afresh.
  bool host_during_gesture = false;
  double now = 0.0;
};

// What the audio thread does with the editor's events between two main-thread calls.
void drain(weftline_bridge::EngineEnd& engine) {
  weftline_bridge::EngineEvent event;
  while (engine.pop(event)) {
  }
  engine.take_loaded();
  engine.take_overflowed();
}

bool same_bits(std::span<const float> a, std::span<const float> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

void print_differences(std::span<const float> got, std::span<const float> want,
                       const char* got_what, const char* want_what, std::size_t steps) {
  for (std::size_t row = 0; row < got.size(); ++row) {
    if (got[row] != want[row]) {
      std::fprintf(stderr, "row %zu: %.9g %s, %.9g %s (%zu steps)\n", row, got[row], got_what,
                   want[row], want_what, steps);
    }
  }
}

// The history no longer leads back to `start` (host changes, a full history): start afresh.
void restart_history(Session& s, weftline::EditorState& state) {
  state.model().undo_stack().clear_history();
  s.start = Session::to_vector(state.model().values());
}

void check_values(const weftline::EditorState& state) {
  const auto values = state.model().values();
  for (std::size_t row = 0; row < values.size(); ++row) {
    const float v = values[row];
    if (!std::isfinite(v) || zorbel::PARAMS[row].clamp(v) != v) fail("value out of range");
  }
}

// Undo everything, compare with the start, redo everything, compare with now.
void check_history(Session& s, weftline::EditorState& state) {
  if (state.model().any_gesture_open()) return;
  if (s.host_during_gesture) {
    s.host_during_gesture = false;
    restart_history(s, state);
    return;
  }
  const std::vector<float> now = Session::to_vector(state.model().values());
  const std::size_t steps = state.model().undo_stack().undo_count();
  for (std::size_t i = 0; i < steps; ++i) {
    if (!state.undo()) fail("undo refused with steps left");
    drain(s.engine);
  }
  if (!same_bits(state.model().values(), s.start)) {
    print_differences(state.model().values(), s.start, "after undo", "at the start", steps);
    fail("undo did not return to the start");
  }
  for (std::size_t i = 0; i < steps; ++i) {
    if (!state.redo()) fail("redo refused with steps left");
    drain(s.engine);
  }
  if (!same_bits(state.model().values(), now)) {
    print_differences(state.model().values(), now, "after redo", "before undo", steps);
    fail("redo did not return to the present");
  }
  // Undoing a long history after every event would cost more than the events themselves.
  if (steps >= HISTORY_CHECKED) restart_history(s, state);
}

void check_inside(std::span<const weftline_core::PixelRect> rects, std::pair<int32_t, int32_t> size,
                  const char* what) {
  for (const auto& r : rects) {
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > size.first ||
        r.y + r.h > size.second) {
      fail(what);
    }
  }
}

void check_view(const weftline::EditorView& view) {
  if (view.panel_count() != view.compositor().overlay_count()) fail("panels and overlays differ");
  if (view.panel_count() == 0 && view.takes_text()) fail("text taken with no panel open");
  check_inside(view.compositor().damaged(), view.frame_size(), "damage outside the frame");
}

void render(Session& s, weftline::EditorState& state) {
  const auto [w, h] = s.view->frame_size();
  if (s.frame.width() != w || s.frame.height() != h) s.frame = weftline_core::Pixmap(w, h);
  check_inside(s.view->render(state, s.frame), {w, h}, "painted outside the frame");
}

// One event from the input; the caller checks afterwards.
void step(Session& s, weftline::EditorState& state, Reader& in) {
  weftline::EditorView& view = *s.view;
  const auto input = [&](const RawEvent& e) {
    // As the window does: keys the view does not take go to the host.
    if (e.kind == weftline_core::RawKind::Key && !view.takes_text() && !view.wants_key(e)) return;
    view.handle(state, e);
  };
  s.now += in.u8();
  const float w = zorbel::FACEPLATE_WIDTH;
  const float h = zorbel::FACEPLATE_HEIGHT;
  const uint8_t op = in.u8() % 20;
  if (std::getenv("EDITOR_FUZZ_TRACE")) std::fprintf(stderr, "event %u at %.0f ms\n", op, s.now);
  switch (op) {
    case 0:
    case 1: {
      const auto [x, y] = in.point(w, h);
      input(RawEvent::move(s.now, x, y, in.modifiers()));
      break;
    }
    case 2:
    case 3: {
      const auto [x, y] = in.point(w, h);
      const uint8_t button = in.u8() % 4;
      const Modifiers m = in.modifiers();
      const uint8_t detail = in.u8();
      input(op == 2 ? RawEvent::press(s.now, x, y, button, m, detail)
                    : RawEvent::release(s.now, x, y, button, m, detail));
      break;
    }
    case 4: {  // a control's centre: pressed, moved, released, as a click or a drag
      const auto& c = zorbel::CONTROLS[in.u16() % zorbel::CONTROLS.size()];
      const float x = c.rect.x + c.rect.w / 2;
      const float y = c.rect.y + c.rect.h / 2;
      const Modifiers m = in.modifiers();
      const uint8_t button = in.u8() % 3;
      input(RawEvent::press(s.now, x, y, button, m));
      const float dy = static_cast<float>(static_cast<int8_t>(in.u8()));
      if (dy != 0.0f) input(RawEvent::move(s.now + 1, x, y - dy, m));
      if (in.u8() % 4 != 0) input(RawEvent::release(s.now + 2, x, y - dy, button, m));
      break;
    }
    case 5: {
      const auto [x, y] = in.point(w, h);
      const float dx = static_cast<float>(static_cast<int8_t>(in.u8())) / 8.0f;
      const float dy = static_cast<float>(static_cast<int8_t>(in.u8())) / 8.0f;
      input(RawEvent::wheel(s.now, x, y, dx, dy, in.modifiers()));
      break;
    }
    case 6: {
      const Modifiers m = in.modifiers();
      const bool pressed = in.u8() % 4 != 0;
      const uint8_t pick = in.u8();
      std::string name;
      if (pick < 96) {
        name = KEY_NAMES[pick % KEY_NAMES.size()];
      } else if (pick < 192) {
        std::size_t i = pick % TEXT_CHARS.size();
        while (i > 0 && (static_cast<uint8_t>(TEXT_CHARS[i]) & 0xC0) == 0x80) --i;
        std::size_t end = i;
        weftline_core::decode_utf8(TEXT_CHARS, end);
        name = TEXT_CHARS.substr(i, end - i);
      } else {
        weftline_core::append_utf8(name, in.u32() % 0x110000);
      }
      input(RawEvent::key_named(s.now, name, pressed, m));
      break;
    }
    case 7: {
      const auto [x, y] = in.point(w, h);
      input(RawEvent::drop_files(s.now, x, y, dropped_paths(in)));
      break;
    }
    case 8: {
      std::vector<uint32_t> items;
      for (int n = in.u8() % 4; n > 0; --n) items.push_back(in.u32());
      const auto [x, y] = in.point(w, h);
      input(RawEvent::drop_data(s.now, x, y, std::move(items)));
      break;
    }
    case 9:
      input(RawEvent::focus_lost(s.now));
      break;
    case 10:
      if (in.u8() % 2) {
        input(RawEvent::leave(s.now));
      } else {
        view.cancel(state);
      }
      break;
    case 11:
      view.set_scale(SCALES[in.u8() % SCALES.size()]);
      break;
    case 12: {  // ticks, with the clock jumping now and then
      const uint8_t jump = in.u8();
      s.now += jump < 200 ? 16.0 : static_cast<double>(jump) * 997.0;
      view.tick(state, s.now);
      break;
    }
    case 13: {  // host automation, as the shell hands it on: clamped, never NaN
      for (int n = 1 + in.u8() % 4; n > 0; --n) {
        const uint32_t row = in.u8() % zorbel::PARAMS.size();
        const auto& spec = zorbel::PARAMS[row];
        const float value = spec.clamp(spec.min + (spec.max - spec.min) * in.u16() / 65535.0f);
        s.engine.publish_host(row, value);
      }
      if (in.u8() % 2) {
        view.tick(state, s.now);
      } else {
        state.pump();  // a host's get_value or state save
      }
      restart_history(s, state);
      s.host_during_gesture = state.model().any_gesture_open();
      break;
    }
    case 14: {  // a whole state from the host
      weftline_model::HostState loaded;
      const auto values = zorbel::FACTORY_PRESETS[in.u8() % zorbel::FACTORY_PRESETS.size()].text;
      if (auto preset = weftline_model::Preset::parse(values)) {
        const auto row_values = preset->values_for(zorbel::PARAMS);
        for (uint32_t row = 0; row < row_values.size(); ++row) {
          if (in.u8() % 8 != 0) loaded.values.emplace_back(row, row_values[row]);
        }
      }
      state.handle_host(loaded);
      restart_history(s, state);
      break;
    }
    case 15: {  // preset loads as a host's browser or the program field make them
      const uint8_t kind = in.u8() % 6;
      const auto& f = zorbel::FACTORY_PRESETS[in.u8() % zorbel::FACTORY_PRESETS.size()];
      if (kind == 0) {
        (void)state.load_entry(weftline_presets::Place::factory(std::string(f.category)),
                               std::string(f.name));
      } else if (kind == 1) {
        if (auto preset = weftline_model::Preset::parse(preset_text(in)))
          state.load_preset(*preset);
      } else if (kind == 2) {
        (void)state.step_preset(in.u8() % 2);
      } else if (kind == 3) {
        state.init_preset();
      } else if (kind == 4) {
        state.randomise_preset_seeded(weftline_presets::Seed{in.u32()});
      } else {
        (void)state.write_user_preset(in.bytes(in.u8() % 12), std::nullopt);
      }
      break;
    }
    case 16: {  // panels opened as their buttons open them
      if (in.u8() % 2) {
        view.open_panel(state, weftline::PresetBrowser::open(state));
      } else if (const auto* factory = state.panel_factory(zorbel::MATRIX_BUTTON)) {
        view.open_panel(state, (*factory)(s.cell));
      }
      break;
    }
    case 17: {  // what a file dialog answers
      const uint8_t kind = in.u8() % 3;
      if (kind == 0) {
        s.io->events.emplace_back(weftline_presets::Imported{preset_text(in)});
      } else if (kind == 1) {
        s.io->events.emplace_back(weftline_presets::Exported{std::string(in.bytes(in.u8() % 16))});
      } else {
        s.io->events.emplace_back(weftline_presets::Failed{std::string(in.bytes(in.u8() % 16))});
      }
      break;
    }
    case 18:
      if (in.u8() % 2) {
        state.undo();
      } else {
        state.redo();
      }
      break;
    default:
      render(s, state);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<float> values = defaults();
  Session s(weftline_bridge::bridge_with_frame(values, weftline_bridge::LINK_CAPACITY, 0));
  Reader in(data, size);
  for (int n = 0; n < MAX_EVENTS && !in.done(); ++n) {
    auto state = s.cell.write();
    if (!state) fail("editor state held after an event");
    step(s, *state, in);
    drain(s.engine);
    check_values(*state);
    check_view(*s.view);
    check_history(s, *state);
    // The window renders after every input and tick.
    render(s, *state);
    check_view(*s.view);
  }
  return 0;
}
