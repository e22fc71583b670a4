// Loading a .clap, walking entry -> factory -> plug-in, and driving one instance as a DAW would.
#include "weftline_host/plugin.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace weftline_host {

// Loads the library and initialises its entry. Each failure path closes the handle itself, because
// the Library whose destructor would do so does not exist yet.
weftline_model::Result<std::unique_ptr<Library>> Library::open(const std::string& path) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at some later call, and RTLD_LOCAL
  // keeps the plug-in's symbols from resolving those of libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Read at once, since dlerror reports only the latest error and clears it.
    const char* why = dlerror();
    return weftline_model::error("cannot load " + path + ": " + (why ? why : "unknown error"));
  }
  const auto* entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
  if (!entry) {
    dlclose(handle);
    return weftline_model::error(path + " has no clap_entry");
  }
  if (entry->clap_version.major != 1) {
    dlclose(handle);
    const std::string version = std::to_string(entry->clap_version.major);
    return weftline_model::error(path + " speaks CLAP " + version + ", not 1");
  }
  // Init comes last in the chain, so it runs only when all three functions exist. After a failed
  // init, deinit is not called.
  if (!entry->init || !entry->deinit || !entry->get_factory || !entry->init(path.c_str())) {
    dlclose(handle);
    return weftline_model::error(path + ": clap_entry init failed");
  }
  // From here on the destructor owes one deinit and one dlclose, matching the init and dlopen
  // above.
  auto library = std::make_unique<Library>(Library::Token{});
  library->handle_ = handle;
  library->entry_ = entry;
  library->path_ = path;
  return library;
}

// The order matters: deinit is code inside the library and must run before it is unmapped. Plugin
// instances made from it must be gone by then for the same reason.
Library::~Library() {
  if (entry_) entry_->deinit();
  if (handle_) dlclose(handle_);
}

// Null when the library has no plug-in factory; Plugin::create checks for that.
const clap_plugin_factory_t* Library::factory() const {
  return static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

// Fills either the 64-bit or the 32-bit side and leaves the other's vectors empty. The buffer
// points at the pointer array, which in turn points at the channels, so neither may be reallocated
// without refreshing what leads to it.
AudioOut::AudioOut(uint32_t channels, uint32_t frames, bool only_f64) {
  if (only_f64) {
    data64.assign(channels, std::vector<double>(frames, 0.0));
    for (auto& c : data64) pointers64.push_back(c.data());
    buffer.data64 = pointers64.data();
  } else {
    data.assign(channels, std::vector<float>(frames, 0.0f));
    for (auto& c : data) pointers.push_back(c.data());
    buffer.data32 = pointers.data();
  }
  buffer.channel_count = channels;
}

// Resizing a channel can move its samples, so its pointer is renewed. The pointer arrays keep
// their size, which leaves the buffer's own pointers valid. The loop over the unused width runs
// zero times, and added frames are zero.
void AudioOut::resize(uint32_t frames) {
  for (std::size_t c = 0; c < data.size(); ++c) {
    data[c].resize(frames);
    pointers[c] = data[c].data();
  }
  for (std::size_t c = 0; c < data64.size(); ++c) {
    data64[c].resize(frames);
    pointers64[c] = data64[c].data();
  }
}

// Builds a block with one output and no input or transport; the rest is zero. Unlike
// Plugin::process it puts nothing in place of a null event list, and it only borrows `out`, which
// must outlive the returned struct.
clap_process_t bare_process(uint32_t frames, AudioOut& out, const clap_input_events_t* in,
                            const clap_output_events_t* out_events) {
  clap_process_t p{};
  p.frames_count = frames;
  p.audio_outputs = &out.buffer;
  p.audio_outputs_count = 1;
  p.in_events = in;
  p.out_events = out_events;
  return p;
}

// Creates an instance but does not initialise it; the caller must call init() before anything
// else. A null id selects the first plug-in of the factory.
weftline_model::Result<std::unique_ptr<Plugin>> Plugin::create(const Library& library, Host& host,
                                                              const char* id) {
  const clap_plugin_factory_t* factory = library.factory();
  if (!factory) return weftline_model::error(library.path() + " offers no plug-in factory");
  if (!id) {
    // Asked first so that an empty library gets its own message, not the one about a missing
    // descriptor.
    if (factory->get_plugin_count(factory) == 0) {
      return weftline_model::error(library.path() + " holds no plug-in");
    }
    const clap_plugin_descriptor_t* desc = factory->get_plugin_descriptor(factory, 0);
    if (!desc || !desc->id) return weftline_model::error(library.path() + " has no descriptor");
    id = desc->id;
  }
  // The plug-in receives the Host's address here, so the Host must outlive the Plugin.
  const clap_plugin_t* clap = factory->create_plugin(factory, host.clap(), id);
  if (!clap) return weftline_model::error(std::string("the factory could not create ") + id);
  auto plugin = std::make_unique<Plugin>(Plugin::Token{});
  plugin->plugin_ = clap;
  return plugin;
}

// Unwinds whatever state the instance is in, in the order CLAP demands: stop processing,
// deactivate, destroy.
Plugin::~Plugin() {
  if (!plugin_) return;
  if (processing_) plugin_->stop_processing(plugin_);
  if (active_) plugin_->deactivate(plugin_);
  plugin_->destroy(plugin_);
}

bool Plugin::init() { return plugin_->init(plugin_); }

bool Plugin::activate(double sample_rate, uint32_t min_frames, uint32_t max_frames) {
  const bool ok = plugin_->activate(plugin_, sample_rate, min_frames, max_frames);
  // A failed call does not clear the flag. If an instance is already active and a second activate
  // returns false, active_ stays true and the destructor still deactivates it.
  active_ = active_ || ok;
  return ok;
}

void Plugin::deactivate() {
  // CLAP does not allow deactivating while processing, so a caller may skip stop_processing and go
  // straight here.
  if (processing_) stop_processing();
  plugin_->deactivate(plugin_);
  active_ = false;
}

bool Plugin::start_processing() {
  // When the plug-in refuses, the flag stays false and neither deactivate nor the destructor sends
  // a stop without a start.
  processing_ = plugin_->start_processing(plugin_);
  return processing_;
}

void Plugin::stop_processing() {
  plugin_->stop_processing(plugin_);
  processing_ = false;
}

void Plugin::reset() { plugin_->reset(plugin_); }

// Runs one block and returns the plug-in's status unchanged. Everything but the frame count may be
// absent: missing event lists are replaced by the static ones below, and missing ports are
// reported with a count of 0.
clap_process_status Plugin::process(uint32_t frames, const clap_input_events_t* in, AudioOut* out,
                                    OutputEvents* captured,
                                    const std::optional<Transport>& transport,
                                    const clap_audio_buffer_t* input) {
  // Plug-ins may call size() and get() without a null check, so they are given an empty list, not
  // a null one. Static and without state, it can be shared by all instances.
  static const clap_input_events_t EMPTY_IN{
      nullptr, [](const clap_input_events_t*) -> uint32_t { return 0; },
      [](const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; }};
  // Events nobody asked for are taken and dropped: keeping them would allocate on the audio thread.
  static const clap_output_events_t DISCARD{
      nullptr, [](const clap_output_events_t*, const clap_event_header_t*) { return true; }};
  clap_event_transport_t t{};
  if (transport) {
    // A transport is an event, so its header must state size, space and type. The time signature
    // is fixed at 4/4, and only tempo and flags come from the caller.
    t.header = {sizeof(clap_event_transport_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT,
                0};
    t.flags = transport->flags;
    t.tempo = transport->tempo;
    t.tsig_num = 4;
    t.tsig_denom = 4;
  }
  clap_process_t p{};
  p.steady_time = steady_time_;
  p.frames_count = frames;
  // Null tells the plug-in that it is running free; `t` lives on the stack and is valid for this
  // call only.
  p.transport = transport ? &t : nullptr;
  p.audio_inputs = input;
  p.audio_inputs_count = input ? 1 : 0;
  p.audio_outputs = out ? &out->buffer : nullptr;
  p.audio_outputs_count = out ? 1 : 0;
  p.in_events = in ? in : &EMPTY_IN;
  p.out_events = captured ? captured->clap() : &DISCARD;
  // Advances by the frames of each block, whatever status comes back: a block of 512 that starts
  // at 1024 is followed by one at 1536.
  steady_time_ += frames;
  return plugin_->process(plugin_, &p);
}

uint32_t Plugin::param_count() const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // A plug-in without the params extension counts as having none.
  return params ? params->count(plugin_) : 0;
}

std::optional<clap_param_info_t> Plugin::param_info(uint32_t index) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  clap_param_info_t info{};
  // Empty both for a missing extension and for an index the plug-in rejects; callers cannot tell
  // the two apart.
  if (!params || !params->get_info(plugin_, index, &info)) return std::nullopt;
  return info;
}

std::optional<double> Plugin::param_value(clap_id id) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  double value = 0.0;
  if (!params || !params->get_value(plugin_, id, &value)) return std::nullopt;
  return value;
}

std::optional<std::string> Plugin::value_to_text(clap_id id, double value,
                                                 uint32_t capacity) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  std::vector<char> buffer(std::max<uint32_t>(capacity, 1), '\x7f');
  if (!params || !params->value_to_text(plugin_, id, value, buffer.data(), capacity))
    return std::nullopt;
  return std::string(buffer.data());
}

std::optional<double> Plugin::text_to_value(clap_id id, const char* text) const {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  double value = 0.0;
  if (!params || !params->text_to_value(plugin_, id, text, &value)) return std::nullopt;
  return value;
}

void Plugin::flush(const clap_input_events_t* in, OutputEvents* captured) {
  const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // Gives the plug-in a valid output list even when the caller wants no events; what lands in it
  // is lost on return. The input list is passed on as given.
  OutputEvents discard;
  if (params) params->flush(plugin_, in, captured ? captured->clap() : discard.clap());
}

// Compares the full name and returns the first match, so of two parameters with the same name only
// the lower index can be found. Indices that give no info are skipped.
std::optional<clap_id> Plugin::param_id_by_name(const std::string& name) const {
  const uint32_t n = param_count();
  for (uint32_t i = 0; i < n; ++i) {
    const auto info = param_info(i);
    if (info && name == info->name) return info->id;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Plugin::save_state() const {
  const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
  if (!state) return std::nullopt;
  std::vector<uint8_t> bytes;
  // The stream appends each write in full and reports the whole size, so the plug-in sees no
  // partial writes. The bytes are discarded if save returns false.
  clap_ostream_t stream{&bytes,
                        [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                          auto* out = static_cast<std::vector<uint8_t>*>(s->ctx);
                          const auto* p = static_cast<const uint8_t*>(data);
                          out->insert(out->end(), p, p + size);
                          return static_cast<int64_t>(size);
                        }};
  if (!state->save(plugin_, &stream)) return std::nullopt;
  return bytes;
}

// max_chunk caps each read, which exercises a plug-in's handling of short reads. With 10 bytes and
// a cap of 4, reads return 4, 4, 2 and then 0, the end of the stream. A cap of 0 looks like an
// empty state.
bool Plugin::load_state(const std::vector<uint8_t>& bytes, uint64_t max_chunk) const {
  const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
  if (!state) return false;
  struct Reader {
    const std::vector<uint8_t>& bytes;
    std::size_t pos;
    uint64_t max_chunk;
  } reader{bytes, 0, max_chunk};
  clap_istream_t stream{&reader, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                          auto* r = static_cast<Reader*>(s->ctx);
                          const uint64_t left = r->bytes.size() - r->pos;
                          // The smallest of what was asked for, what is left and the cap, so pos
                          // never passes the end.
                          const uint64_t n = std::min({size, left, r->max_chunk});
                          std::memcpy(data, r->bytes.data() + r->pos, n);
                          r->pos += n;
                          return static_cast<int64_t>(n);
                        }};
  return state->load(plugin_, &stream);
}

std::optional<std::vector<Plugin::MenuItem>> Plugin::menu_items(
    const clap_context_menu_target_t& target) const {
  const auto* menu = extension<clap_plugin_context_menu_t>(CLAP_EXT_CONTEXT_MENU);
  if (!menu || !menu->populate) return std::nullopt;
  std::vector<MenuItem> items;
  clap_context_menu_builder_t builder{
      &items,
      [](const clap_context_menu_builder_t* b, uint32_t kind, const void* data) {
        // Only plain entries are collected; separators, submenus and the like are refused, in line
        // with what the supports function below reports.
        if (kind != CLAP_CONTEXT_MENU_ITEM_ENTRY || !data) return false;
        const auto* entry = static_cast<const clap_context_menu_entry_t*>(data);
        // Label and fields are copied, since the entry belongs to the plug-in and may vanish after
        // add_item.
        static_cast<std::vector<MenuItem>*>(b->ctx)->push_back(
            {entry->label ? entry->label : "", entry->is_enabled, entry->action_id});
        return true;
      },
      [](const clap_context_menu_builder_t*, uint32_t kind) {
        return kind == CLAP_CONTEXT_MENU_ITEM_ENTRY;
      }};
  // If populate reports failure, items already gathered are thrown away. An empty list thus means
  // a menu without entries, and no value means no menu.
  if (!menu->populate(plugin_, &target, &builder)) return std::nullopt;
  return items;
}

bool Plugin::perform_menu(const clap_context_menu_target_t& target, clap_id action) const {
  const auto* menu = extension<clap_plugin_context_menu_t>(CLAP_EXT_CONTEXT_MENU);
  return menu && menu->perform && menu->perform(plugin_, &target, action);
}

std::optional<uint32_t> Plugin::tail() const {
  const auto* tail = extension<clap_plugin_tail_t>(CLAP_EXT_TAIL);
  if (!tail || !tail->get) return std::nullopt;
  return tail->get(plugin_);
}

void Plugin::on_timer(clap_id id) const {
  // Looked up once, on the first tick, and remembered even when the answer is null, so a plug-in
  // without the extension is not asked again at every tick.
  if (!timer_) timer_ = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
  if (*timer_) (*timer_)->on_timer(plugin_, id);
}

namespace {

// Prefers the current id and falls back to the compat one used by plug-ins built against the
// draft.
const clap_plugin_remote_controls_t* remote_controls(const Plugin& p) {
  if (const auto* ext = p.extension<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS))
    return ext;
  return p.extension<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS_COMPAT);
}

}  // namespace

std::optional<clap_remote_controls_page_t> Plugin::remote_page(uint32_t index) const {
  const auto* ext = remote_controls(*this);
  clap_remote_controls_page_t page{};
  if (!ext || !ext->get(plugin_, index, &page)) return std::nullopt;
  return page;
}

std::optional<std::vector<clap_remote_controls_page_t>> Plugin::remote_pages() const {
  const auto* ext = remote_controls(*this);
  if (!ext) return std::nullopt;
  std::vector<clap_remote_controls_page_t> pages;
  const uint32_t n = ext->count(plugin_);
  for (uint32_t i = 0; i < n; ++i) {
    // Pages that fail are left out, so positions can shift: if page 1 of 3 fails, result[1] is the
    // plug-in's page 2. Use remote_page when the index matters.
    if (auto page = remote_page(i)) pages.push_back(*page);
  }
  return pages;
}

std::optional<clap_voice_info_t> Plugin::voice_info() const {
  const auto* ext = extension<clap_plugin_voice_info_t>(CLAP_EXT_VOICE_INFO);
  clap_voice_info_t info{};
  // The struct is zeroed first, but it is returned only when the plug-in says it filled it.
  if (!ext || !ext->get(plugin_, &info)) return std::nullopt;
  return info;
}

void Plugin::on_fd(int fd, uint32_t flags) const {
  // Cached in the same way as in on_timer; MainLoop::step calls this for each ready descriptor.
  if (!fds_) fds_ = extension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
  if (*fds_) (*fds_)->on_fd(plugin_, fd, flags);
}

bool Plugin::load_preset(uint32_t location_kind, const char* location, const char* load_key) const {
  const auto* ext = extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
  // False covers both a missing extension and a refused load. The Host's preset_loads list holds
  // what the plug-in itself reported.
  return ext && ext->from_location(plugin_, location_kind, location, load_key);
}

}  // namespace weftline_host
