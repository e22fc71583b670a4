// One plug-in instance: building Shared and MainThread, activation, and the clap_plugin callbacks.
#include "weftline_clap/instance.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "weftline_clap/context_menu.hpp"
#include "weftline_clap/report.hpp"
#include "weftline_shell/editor_setup.hpp"

namespace weftline_clap {
namespace {

// Reports a callback made in the wrong lifecycle state; the instance is left untouched.
bool misuse(const Instance& self, const char* what) {
  self.report(CLAP_LOG_HOST_MISBEHAVING, what);
  return false;
}

bool plugin_init(const clap_plugin_t* plugin) {
  return guarded(plugin, false, [](Instance& self) {
    // A second run would replace Shared and MainThread while the host may still be using the first
    // ones.
    if (self.initialised()) return misuse(self, "init called twice");
    return self.init();
  });
}

// The unique_ptr takes the instance back from the host and deletes it on each way out, also after
// an exception, which is caught here because it must not cross the C interface. A null plug-in or
// one without plugin_data is ignored.
void plugin_destroy(const clap_plugin_t* plugin) {
  Instance* self = Instance::from(plugin);
  if (!self) return;
  std::unique_ptr<Instance> owned(self);  // created by the factory, owned by the host until now
  try {
    // Deactivating first moves the link from the processor back to MainThread, so the editor is
    // closed with the instance in its ordinary inactive state.
    if (owned->active()) owned->deactivate();
    // A host that destroys the instance with its editor open gets its timer and descriptor back.
    if (owned->initialised()) owned->main().close_editor(owned->shared());
  } catch (...) {
    owned->report(CLAP_LOG_PLUGIN_MISBEHAVING, "exception while deactivating on destroy");
  }
}

bool plugin_activate(const clap_plugin_t* plugin, double sample_rate, uint32_t, uint32_t) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return misuse(self, "activate before init");
    return self.activate(sample_rate);
  });
}

void plugin_deactivate(const clap_plugin_t* plugin) {
  guarded(plugin, false, [](Instance& self) {
    if (!self.active()) return misuse(self, "deactivate while inactive");
    self.deactivate();
    return true;
  });
}

bool plugin_start_processing(const clap_plugin_t* plugin) {
  return guarded(plugin, false, [](Instance& self) {
    if (!self.active()) return misuse(self, "start_processing while inactive");
    // request_flush_if_wanted reads this flag to choose between waking process and asking for a
    // parameter flush.
    self.shared().processing.store(true, std::memory_order_relaxed);
    return true;
  });
}

void plugin_stop_processing(const clap_plugin_t* plugin) {
  guarded(plugin, false, [](Instance& self) {
    if (!self.active()) return misuse(self, "stop_processing while inactive");
    self.shared().processing.store(false, std::memory_order_relaxed);
    return true;
  });
}

void plugin_reset(const clap_plugin_t* plugin) {
  guarded(plugin, false, [](Instance& self) {
    // Without a processor there is nothing to reset, so a call while inactive passes quietly and
    // is not reported as misuse.
    if (Processor* p = self.processor()) p->reset();
    return true;
  });
}

// audio thread
clap_process_status plugin_process(const clap_plugin_t* plugin, const clap_process_t* process) {
  return guarded(plugin, clap_process_status{CLAP_PROCESS_ERROR}, [&](Instance& self) -> clap_process_status {
    // The processor exists from activate to deactivate, so a null pointer here means the host is
    // processing an inactive instance.
    Processor* p = self.processor();
    if (!p) {
      misuse(self, "process while inactive");
      return CLAP_PROCESS_ERROR;
    }
    if (!process) {
      misuse(self, "process without a process structure");
      return CLAP_PROCESS_ERROR;
    }
    // The processor answers with a message on failure and null on success. A failed block leaves
    // the published tail and sleep flag at their former values.
    if (const char* error = p->process(*process)) {
      self.report(CLAP_LOG_ERROR, error);
      return CLAP_PROCESS_ERROR;
    }
    self.tail_after_block();
    const bool asleep = p->asleep();
    // Published for the main thread: once the host has been told to sleep, request_flush_if_wanted
    // has to ask for process explicitly or an edit would wait until something else woke the
    // plug-in.
    self.shared().asleep.store(asleep, std::memory_order_relaxed);
    return asleep ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_CONTINUE;
  });
}

// Needs no init, since it reads the product alone and hands out static tables. An unknown id
// yields null, the normal CLAP answer for an unsupported extension, and is not reported.
const void* plugin_get_extension(const clap_plugin_t* plugin, const char* id) {
  return guarded(plugin, static_cast<const void*>(nullptr), [&](Instance& self) -> const void* {
    if (!id) {
      misuse(self, "get_extension without an id");
      return nullptr;
    }
    // Ids are compared by content, as the host's string has a different address from the constant.
    const std::string_view name(id);
    if (name == CLAP_EXT_PARAMS) return &PARAMS_EXTENSION;
    if (name == CLAP_EXT_AUDIO_PORTS) return &AUDIO_PORTS_EXTENSION;
    if (name == CLAP_EXT_NOTE_PORTS) return &NOTE_PORTS_EXTENSION;
    if (name == CLAP_EXT_LATENCY) return &LATENCY_EXTENSION;
    if (name == CLAP_EXT_TAIL) return &TAIL_EXTENSION;
    if (name == CLAP_EXT_GUI) return &GUI_EXTENSION;
    if (name == CLAP_EXT_TIMER_SUPPORT) return &TIMER_EXTENSION;
    if (name == CLAP_EXT_STATE) return &STATE_EXTENSION;
    if (name == CLAP_EXT_STATE_CONTEXT) return &STATE_CONTEXT_EXTENSION;
    // The compat id is the draft name of the same extension; both lead to one table, so older
    // hosts are served too.
    if (name == CLAP_EXT_PARAM_INDICATION || name == CLAP_EXT_PARAM_INDICATION_COMPAT) {
      return &PARAM_INDICATION_EXTENSION;
    }
    if (name == CLAP_EXT_CONTEXT_MENU || name == CLAP_EXT_CONTEXT_MENU_COMPAT) {
      return &CONTEXT_MENU_EXTENSION;
    }
    if (name == CLAP_EXT_POSIX_FD_SUPPORT) return &POSIX_FD_EXTENSION;
    const WeftlinePlugin& product = self.product();
    // Remote controls and, below, voice info depend on the product: without pages or voices the id
    // falls through to null and the host sees the extension as absent.
    if (!product.remote_pages.empty() &&
        (name == CLAP_EXT_REMOTE_CONTROLS || name == CLAP_EXT_REMOTE_CONTROLS_COMPAT)) {
      return &REMOTE_CONTROLS_EXTENSION;
    }
    if (product.voices.count > 0 && name == CLAP_EXT_VOICE_INFO) return &VOICE_INFO_EXTENSION;
    if (name == CLAP_EXT_PRESET_LOAD || name == CLAP_EXT_PRESET_LOAD_COMPAT) return &PRESET_LOAD_EXTENSION;
    return nullptr;
  });
}

void plugin_on_main_thread(const clap_plugin_t*) {}

}  // namespace

Instance::Instance(const WeftlinePlugin& product, const clap_host_t* host,
                   const clap_plugin_descriptor_t* descriptor)
    : product_(product), host_(host) {
  // plugin_data points back at this object and from() reads it in the callbacks, so an Instance
  // has to stay at the address where it was built.
  plugin_ = clap_plugin_t{descriptor,
                          this,
                          plugin_init,
                          plugin_destroy,
                          plugin_activate,
                          plugin_deactivate,
                          plugin_start_processing,
                          plugin_stop_processing,
                          plugin_reset,
                          plugin_process,
                          plugin_get_extension,
                          plugin_on_main_thread};
}

Instance::~Instance() = default;

Instance* Instance::from(const clap_plugin_t* plugin) noexcept {
  return plugin ? static_cast<Instance*>(plugin->plugin_data) : nullptr;
}

void Instance::report(clap_log_severity severity, std::string_view message) const noexcept {
  weftline_clap::report(host_, product_.id, severity, message);
}

// Validates first and builds second: the parameter ids and remote pages are checked before shared_
// or main_ is created, so a rejected product leaves both empty. The editor setup comes in two
// ends, the editor for MainThread and the engine end for the link.
bool Instance::init() {
  // Looked up here: the audio thread tells the host of a new tail without asking for it.
  host_tail_ = host_extension<clap_host_tail_t>(host_, CLAP_EXT_TAIL);
  auto ids = ParamIds::build(table());
  if (!ids) {
    report_stderr(product_.id, ids.error());
    report(CLAP_LOG_ERROR, "invalid parameter table (details on stderr)");
    return false;
  }
  if (auto fault = remote_pages_fault(product_.remote_pages, table(), *ids)) {
    report_stderr(product_.id, *fault);
    report(CLAP_LOG_ERROR, "invalid remote control pages (details on stderr)");
    return false;
  }
  // The ids are moved into Shared here, so the page check that reads them has to come before this
  // line.
  shared_ = std::make_unique<Shared>(std::move(ids).value());
  weftline_shell::EditorSetup setup = weftline_shell::set_up_editor(product_);
  const weftline_core::Layout& layout = setup.editor.layout();
  auto main = std::make_unique<MainThread>(host_, std::move(setup.editor), layout);
  // The link starts out with MainThread, which is the inactive state that activate and
  // flush_inactive expect.
  main->link.emplace(std::move(setup.engine_end));
  main_ = std::move(main);
  return true;
}

// Moves the link from MainThread into a new processor. The sample rate and the engine are checked
// before the link is touched, so after a failure the instance is still inactive and the host can
// try again.
bool Instance::activate(double sample_rate) {
  // An empty link means a processor already holds it, so this doubles as the test for being
  // active.
  if (!main_->link) {
    report(CLAP_LOG_ERROR, "activated twice");
    return false;
  }
  if (!(sample_rate > 0.0) || !std::isfinite(sample_rate)) {
    report(CLAP_LOG_ERROR, "sample rate must be a positive number");
    return false;
  }
  auto engine = product_.build_engine(static_cast<float>(sample_rate));
  if (!engine) {
    report(CLAP_LOG_ERROR, "the engine could not be built");
    return false;
  }
  Link link = std::move(*main_->link);
  // Moving out of an optional leaves it engaged, so it has to be reset by hand; otherwise the test
  // for a second activation would not see that the link has gone.
  main_->link.reset();
  processor_ = std::make_unique<Processor>(std::move(engine), std::move(link), shared_->ids, table());
  shared_->tail_frames.store(processor_->engine().tail_frames(), std::memory_order_relaxed);
  // Clears what a former activation may have left: deactivate resets the processing flag but not
  // this one.
  shared_->asleep.store(false, std::memory_order_relaxed);
  return true;
}

// audio thread
void Instance::tail_after_block() noexcept {
  // The exchange stores the new tail and returns the old one, so the host is told once per change.
  // Going from 0 to 4800 frames calls changed, and the next block, still at 4800, stays silent.
  const uint32_t tail = processor_->engine().tail_frames();
  if (shared_->tail_frames.exchange(tail, std::memory_order_relaxed) != tail && host_tail_ &&
      host_tail_->changed) {
    host_tail_->changed(host_);
  }
}

// The link must be taken out before the processor is destroyed, or the editor's connection would
// be lost with it. Needs an active instance; the callers check that first.
void Instance::deactivate() {
  main_->link.emplace(processor_->release_link());
  processor_.reset();
  shared_->processing.store(false, std::memory_order_relaxed);
}

// Does the parameter exchange that process would do, for an instance without an engine. Must run
// while inactive, because main_->link is empty as soon as a processor holds it.
void Instance::flush_inactive(const clap_input_events_t* in, const clap_output_events_t* out) {
  Link& link = *main_->link;
  // The editor's queued changes go out before the host's incoming values are published, so when
  // both touch one row the host's value is applied last. The null engine means that just the
  // link's values and the host are updated.
  link.deliver_editor_changes(table(), out, nullptr);
  if (in && in->size && in->get) {
    const uint32_t count = in->size(in);
    for (uint32_t i = 0; i < count; ++i) {
      if (const auto pv = param_value(in->get(in, i), shared_->ids, table())) {
        link.publish_host(pv->row, pv->value);
      }
    }
  }
  main_->pump();
}

// The write access can be refused, in which case this round is skipped.
void MainThread::pump() {
  if (auto state = editor.write()) state->pump();
}

void MainThread::request_flush_if_wanted(const Shared& shared) {
  {
    // Looked at first: a write at every tick would count as a change for the editor's next tick.
    if (auto state = editor.read(); !state || !state->needs_host_flush()) return;
    auto state = editor.write();
    // Taking the flag also clears it, so one edit leads to one request. It is tested again because
    // the read access was given up in between. The block ends here to release the write access
    // before the host is called.
    if (!state || !state->take_needs_host_flush()) return;
  }
  if (shared.processing.load(std::memory_order_relaxed)) {
    // A host that honours sleep calls process again only when asked.
    if (shared.asleep.load(std::memory_order_relaxed) && host->request_process) {
      host->request_process(host);
    }
    // While the host is processing, the next block carries the editor's changes, so a flush is not
    // requested as well.
    return;
  }
  if (const auto* params = host_extension<clap_host_params_t>(host, CLAP_EXT_PARAMS)) {
    if (params->request_flush) params->request_flush(host);
  }
}

}  // namespace weftline_clap
