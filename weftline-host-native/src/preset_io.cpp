// The native file service: building the dialog program's arguments, one dialog at a time, and
// reading or writing the picked file when the dialog has answered.
#include "weftline_host_native/preset_io.hpp"

#include <filesystem>

#include "dialog_run.hpp"
#include "file_ops.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"

namespace weftline_host_native {
namespace {

namespace fs = std::filesystem;
using weftline_model::fill;
using weftline_presets::IoEvent;

// Dialog programs in order of preference.
enum class Program { Zenity, Kdialog };
constexpr std::pair<Program, const char*> PROGRAMS[] = {{Program::Zenity, "zenity"},
                                                        {Program::Kdialog, "kdialog"}};

// A file name to offer: a preset's own name may hold anything, but the suggestion must stay a
// plain name in the folder the dialog opens on.
std::string plain_file_name(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += (c == '/' || u < 32 || u == 127) ? '-' : c;
  }
  return out;
}

// The extension of a name's last path component: what follows its last ".".
std::string_view extension_of(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : last.substr(dot + 1);
}

std::string patterns(const std::vector<std::string>& extensions) {
  std::string out;
  for (const std::string& e : extensions) out += (out.empty() ? "*." : " *.") + e;
  return out;
}

}  // namespace

struct NativePresetIo::Pending {
  std::optional<std::string> export_text;  // none: an import
  bool pick = false;                       // the path is the outcome, read by the editor
  std::unique_ptr<detail::DialogRun> run;
};

NativePresetIo::NativePresetIo(std::optional<uint32_t> parent) : parent_(parent) {}

NativePresetIo::~NativePresetIo() = default;

void NativePresetIo::export_file(std::string_view file_name, std::string_view text) {
  const bool library = extension_of(file_name) == weftline_presets::LIBRARY_EXTENSION;
  Request request{library ? "Export User Presets" : "Export Preset",
                  library ? "Preset library" : "Preset",
                  {std::string(library ? weftline_presets::LIBRARY_EXTENSION
                                       : weftline_presets::PRESET_EXTENSION)},
                  plain_file_name(file_name)};
  start(request, std::string(text));
}

void NativePresetIo::import_file() {
  Request request{"Import Presets",
                  "Preset or library",
                  {std::string(weftline_presets::PRESET_EXTENSION),
                   std::string(weftline_presets::LIBRARY_EXTENSION)},
                  std::nullopt};
  start(request, std::nullopt);
}

bool NativePresetIo::pick_tuning_file() {
  if (pending_) return true;  // one dialog at a time
  start(Request{"Load Tuning", "Scala scale or keyboard mapping", {"scl", "kbm"}, std::nullopt},
        std::nullopt);
  if (pending_) pending_->pick = true;
  return true;
}

void NativePresetIo::start(const Request& request, std::optional<std::string> export_text) {
  if (pending_) return;  // one dialog at a time; the request leaves no trace
  std::optional<std::string> path;
  Program program = Program::Zenity;
  for (const auto& [kind, name] : PROGRAMS) {
    if ((path = detail::find_on_path(name))) {
      program = kind;
      break;
    }
  }
  if (!path) {
    events_.push_back(weftline_presets::Failed{std::string(NO_DIALOG)});
    return;
  }
  const bool save = request.suggested.has_value();
  std::vector<std::string> args;
  if (program == Program::Zenity) {
    args = {"zenity", "--file-selection", "--title=" + request.title};
    if (save) {
      args.insert(args.end(),
                  {"--save", "--confirm-overwrite", "--filename=" + *request.suggested});
    }
    args.push_back("--file-filter=" + request.filter_label + " | " + patterns(request.extensions));
    if (parent_) args.push_back("--attach=" + std::to_string(*parent_));
  } else {
    // kdialog takes the start name as a plain argument: one starting with "-" would read as an
    // option.
    const std::string start_at =
        !save ? "." : (request.suggested->starts_with('-') ? "./" : "") + *request.suggested;
    args = {"kdialog",     "--title",
            request.title, save ? "--getsavefilename" : "--getopenfilename",
            start_at,      request.filter_label + " (" + patterns(request.extensions) + ")"};
    if (parent_) args.insert(args.end(), {"--attach", std::to_string(*parent_)});
  }
  pending_ = std::make_unique<Pending>();
  pending_->export_text = std::move(export_text);
  pending_->run = std::make_unique<detail::DialogRun>(*path, args);
}

std::optional<IoEvent> NativePresetIo::take_event() {
  if (pending_) {
    if (const auto outcome = pending_->run->poll()) {
      const std::unique_ptr<Pending> done = std::move(pending_);
      const bool importing = !done->export_text;
      if (const auto* picked = std::get_if<detail::Picked>(&*outcome)) {
        events_.push_back(finish(*done, picked->path));
      } else if (const auto* broken = std::get_if<detail::Broken>(&*outcome)) {
        events_.push_back(
            weftline_presets::Failed{importing ? weftline_presets::import_failed(broken->reason)
                                               : weftline_presets::export_failed(broken->reason)});
      }
    }
  }
  if (events_.empty()) return std::nullopt;
  IoEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

IoEvent NativePresetIo::finish(const Pending& pending, const std::string& path) const {
  if (pending.pick) return weftline_presets::Picked{path};
  if (!pending.export_text) {
    weftline_model::Result<std::string> text = weftline_presets::read_import_file(path);
    if (!text) return weftline_presets::Failed{weftline_presets::import_failed(text.error())};
    return weftline_presets::Imported{std::move(*text)};
  }
  const fs::path target(path);
  const std::string name = target.filename().native();
  const fs::path temp = target.parent_path() / fill(".{}.tmp", name);
  if (const auto failure = detail::write_atomically(temp, target, *pending.export_text)) {
    return weftline_presets::Failed{weftline_presets::export_failed(detail::describe(failure->ec))};
  }
  return weftline_presets::Exported{
      weftline_core::valid_utf8(name.empty() ? path : name, weftline_core::Replace::EachByte)};
}

}  // namespace weftline_host_native
