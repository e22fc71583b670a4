// The CLAP 1.2.2 C interface, declared by hand for x86-64 Linux; every layout is pinned by
// static_asserts so a wrong field shows up at compile time, not as a host crash.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Identifiers, times and flag words have fixed widths because they cross a binary boundary between
// separately built programs. Changing one moves every field behind it in the structs that use it,
// and the checks at the end then stop the build.
typedef uint32_t clap_id;
// Fixed point, not floating point: a position in beats is stored multiplied by
// CLAP_BEATTIME_FACTOR.
typedef int64_t clap_beattime;
// The same fixed-point scheme for seconds, scaled by CLAP_SECTIME_FACTOR.
typedef int64_t clap_sectime;
typedef int32_t clap_process_status;
typedef uint32_t clap_param_info_flags;
typedef uint32_t clap_param_rescan_flags;
typedef uint32_t clap_param_clear_flags;
typedef int32_t clap_log_severity;
typedef uint32_t clap_note_expression;
// An X11 window id is an unsigned long, which takes 8 bytes on x86-64 Linux. That makes it as wide
// as the pointers it shares a union with in clap_window.
typedef unsigned long clap_xwnd;

// ---- versions, entry, factory ----

typedef struct clap_version {
  // Three 4-byte numbers make 12 bytes. A struct that starts with a version and goes on with a
  // pointer gets 4 bytes of padding, so the pointer lands at 16.
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
} clap_version_t;

// The table a host finds in the loaded library. It calls init before get_factory, and deinit last,
// so nothing obtained from a factory may be used after deinit.
typedef struct clap_plugin_entry {
  clap_version_t clap_version;
  bool (*init)(const char* plugin_path);
  void (*deinit)(void);
  // Returns an untyped pointer that the host casts according to the id it asked for, so the id and
  // the returned struct type must match; null means the factory is not offered.
  const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;

// Strings are borrowed, not copied by the struct: whoever fills it must keep them alive for as
// long as the host may read the descriptor.
typedef struct clap_plugin_descriptor {
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  // An array of strings ended by a null pointer. There is no count field, so a missing terminator
  // sends the reader past the end.
  const char* const* features;
} clap_plugin_descriptor_t;

// Declared ahead because the factory and the plug-in table mention these types before their
// definitions. Pointers to incomplete types are enough for that.
struct clap_host;
struct clap_plugin;
struct clap_process;

typedef struct clap_plugin_factory {
  // Gives the bound for the index of get_plugin_descriptor; valid indices run from 0 to the count
  // less one.
  uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
  const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory,
                                                           uint32_t index);
  // Selects by the descriptor's id string, not by index. The caller gets a table it later releases
  // through the table's own destroy, and null when creation fails.
  const struct clap_plugin* (*create_plugin)(const struct clap_plugin_factory* factory,
                                             const struct clap_host* host, const char* plugin_id);
} clap_plugin_factory_t;

// ---- plug-in and host ----

typedef struct clap_plugin {
  const clap_plugin_descriptor_t* desc;
  // Belongs to the plug-in; the host passes it along without looking inside.
  void* plugin_data;
  // Runs once after creation. Host extensions are to be queried from here on, not while the
  // factory is still creating the instance.
  bool (*init)(const struct clap_plugin* plugin);
  void (*destroy)(const struct clap_plugin* plugin);
  // Fixes the sample rate and the range of block lengths until deactivate. This is the place to
  // allocate, since later process calls stay within max_frames_count and run on the audio thread.
  bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                   uint32_t max_frames_count);
  void (*deactivate)(const struct clap_plugin* plugin);
  // Comes after activate and is paired with stop_processing, which in turn comes before
  // deactivate.
  bool (*start_processing)(const struct clap_plugin* plugin);
  void (*stop_processing)(const struct clap_plugin* plugin);
  void (*reset)(const struct clap_plugin* plugin);
  // Returns one of the CLAP_PROCESS codes, where 0 is the error, so a returned false or zero does
  // not mean success.
  clap_process_status (*process)(const struct clap_plugin* plugin, const struct clap_process* process);
  // Works like get_factory: the id decides which struct the pointer refers to, and null says that
  // the extension is not supported.
  const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
  // Answers the host's request_callback, which gives other threads a way to move work to the main
  // thread.
  void (*on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;

// The host's side of the pair. The plug-in keeps the pointer it got at creation and passes it back
// as the first argument of every call.
typedef struct clap_host {
  clap_version_t clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  // May return null for an extension the host lacks, so each result has to be tested before its
  // functions are called.
  const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
  // The three requests only ask; the host acts on them later, and the caller must not expect the
  // effect when the call returns.
  void (*request_restart)(const struct clap_host* host);
  void (*request_process)(const struct clap_host* host);
  void (*request_callback)(const struct clap_host* host);
} clap_host_t;

// ---- events ----

typedef struct clap_event_header {
  // Size in bytes of the whole event, header included: a note event carries 40, not 16. It lets a
  // receiver copy or skip events it does not know.
  uint32_t size;
  // Offset in frames from the start of the block, so it stays below frames_count during
  // processing.
  uint32_t time;
  uint16_t space_id;
  uint16_t type;
  uint32_t flags;
} clap_event_header_t;

// Shared by the on, off, choke and end events, which differ only in header.type. The key ends at
// byte 26, so 6 bytes of padding bring the 8-byte velocity to 32.
typedef struct clap_event_note {
  clap_event_header_t header;
  // The four address fields together choose the notes meant, and -1 in one of them matches
  // anything. For example, note_id -1 with channel 2 and key 60 means key 60 on channel 2,
  // whatever its id.
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double velocity;
} clap_event_note_t;

// Here expression_id comes first, so the address fields start at 20 rather than at 16 as in a note
// event. The two structs are both 40 bytes long but cannot stand in for each other.
typedef struct clap_event_note_expression {
  clap_event_header_t header;
  clap_note_expression expression_id;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double value;
} clap_event_note_expression_t;

// The cookie needs 8-byte alignment, so 4 bytes of padding follow param_id and put it at 24.
typedef struct clap_event_param_value {
  clap_event_header_t header;
  clap_id param_id;
  // The pointer that the plug-in handed out in clap_param_info for this parameter, a shortcut past
  // the id lookup. It can be null, and then param_id has to be used.
  void* cookie;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double value;
} clap_event_param_value_t;

// Laid out exactly like a value event, 56 bytes with the number at 48, but the meaning differs:
// amount is an offset added to the parameter's value and does not replace it.
typedef struct clap_event_param_mod {
  clap_event_header_t header;
  clap_id param_id;
  void* cookie;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double amount;
} clap_event_param_mod_t;

// Used for both the begin and the end of a gesture; header.type tells which. With no 8-byte member
// the size is 16 + 4 = 20 without padding.
typedef struct clap_event_param_gesture {
  clap_event_header_t header;
  clap_id param_id;
} clap_event_param_gesture_t;

// Flags say which of the groups below hold data, so tempo, positions and signature must not be
// read without their bit. The leading 4-byte flags are padded to 8 and the first position starts
// at 24.
typedef struct clap_event_transport {
  clap_event_header_t header;
  uint32_t flags;
  clap_beattime song_pos_beats;
  clap_sectime song_pos_seconds;
  double tempo;
  // Tempo change per sample, valid from this event's time until the next tempo information.
  double tempo_inc;
  clap_beattime loop_start_beats;
  clap_beattime loop_end_beats;
  clap_sectime loop_start_seconds;
  clap_sectime loop_end_seconds;
  clap_beattime bar_start;
  // Counts bars while bar_start gives the position of the bar in beats; together with the two
  // 16-bit signature fields it fills the last 8 bytes up to 104.
  int32_t bar_number;
  uint16_t tsig_num;
  uint16_t tsig_denom;
} clap_event_transport_t;

// Data starts straight after the 2-byte port at 18 and ends at 21. The struct's alignment of 4
// rounds the size to 24, so there are 3 unused bytes at the end.
typedef struct clap_event_midi {
  clap_event_header_t header;
  uint16_t port_index;
  uint8_t data[3];
} clap_event_midi_t;

typedef struct clap_event_midi_sysex {
  clap_event_header_t header;
  uint16_t port_index;
  // Borrowed memory that lies outside the event. Copying header.size bytes copies the pointer and
  // not the message, so a queue that outlives the call needs its own copy of the buffer.
  const uint8_t* buffer;
  // Length of buffer in bytes, not to be confused with header.size, which stays 40.
  uint32_t size;
} clap_event_midi_sysex_t;

// Four 32-bit words need 4-byte alignment, so 2 bytes of padding follow port_index and data sits
// at 20, unlike the byte data of clap_event_midi at 18.
typedef struct clap_event_midi2 {
  clap_event_header_t header;
  uint16_t port_index;
  uint32_t data[4];
} clap_event_midi2_t;

// An abstract list: the receiver asks for size once and then gets each index below it. Events are
// ordered by header.time, so a single pass is enough to split the block at event positions.
typedef struct clap_input_events {
  void* ctx;
  uint32_t (*size)(const struct clap_input_events* list);
  const clap_event_header_t* (*get)(const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events {
  void* ctx;
  // Returns false when the event could not be taken, so the result matters. Events have to be
  // pushed in time order, as the host reads them the way it got them.
  bool (*try_push)(const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

// ---- process ----

typedef struct clap_audio_buffer {
  float** data32;
  double** data64;
  uint32_t channel_count;
  uint32_t latency;
  // One bit per channel, the lowest for channel 0: 3 says that channels 0 and 1 each hold one
  // value throughout. It is a hint, and the samples must be filled in regardless.
  uint64_t constant_mask;
} clap_audio_buffer_t;

// Everything for one block. The pointers are valid only during the process call, so neither events
// nor buffers may be kept for later.
typedef struct clap_process {
  // A running sample counter for the host's clock; -1 means that none is available.
  int64_t steady_time;
  uint32_t frames_count;
  // Null when the plug-in runs free without a transport, so test it before reading the flags.
  const clap_event_transport_t* transport;
  // The element counts are in audio_inputs_count and audio_outputs_count. Inputs are const while
  // output buffers are not, since the plug-in writes to them.
  const clap_audio_buffer_t* audio_inputs;
  clap_audio_buffer_t* audio_outputs;
  uint32_t audio_inputs_count;
  uint32_t audio_outputs_count;
  const clap_input_events_t* in_events;
  const clap_output_events_t* out_events;
} clap_process_t;

// ---- extensions: params, state, ports, latency, log, timer, gui ----

typedef struct clap_param_info {
  clap_id id;
  clap_param_info_flags flags;
  // Comes back in parameter events, so it must stay valid for as long as the host may use this
  // description.
  void* cookie;
  // Holds 255 characters and the terminating zero, so longer names have to be cut when copied in.
  char name[256];
  char module[1024];
  double min_value;
  double max_value;
  double default_value;
} clap_param_info_t;

// Functions take either an index or an id, and the two are not interchangeable: get_info walks
// indices below count, while the other queries expect the id that it reported.
typedef struct clap_plugin_params {
  uint32_t (*count)(const clap_plugin_t* plugin);
  bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
  bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
  // The capacity includes the terminating zero. The result is written to the caller's buffer, and
  // false means that no text was made.
  bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                        uint32_t out_buffer_capacity);
  bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                        double* out_value);
  // Exchanges parameter changes when no process call is running to carry them, using the same
  // event lists.
  void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                const clap_output_events_t* out);
} clap_plugin_params_t;

// Lets the plug-in tell the host about changes made on its own side; the flags say how much of the
// cached information has become stale.
typedef struct clap_host_params {
  void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
  void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
  void (*request_flush)(const clap_host_t* host);
} clap_host_params_t;

// The count returned can be smaller than the size asked for, so reading needs a loop: for 100
// bytes a first call may give 60 and the next 40. 0 marks the end and a negative number an error.
typedef struct clap_istream {
  void* ctx;
  int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

// Writing can be partial as well, so go on from the returned count until all bytes are out, and
// stop on a negative result.
typedef struct clap_ostream {
  void* ctx;
  int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

// Both directions work on a stream whose total length is not given, so the saved data must itself
// show where it ends or be read to the end.
typedef struct clap_plugin_state {
  bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
  bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

// Here the id is followed directly by the name at 4 to 260. After channel_count at 264 come 4
// bytes of padding before the port_type pointer, and 4 more close the struct at 288.
typedef struct clap_audio_port_info {
  clap_id id;
  char name[256];
  uint32_t flags;
  uint32_t channel_count;
  // Compared as text with ids such as CLAP_PORT_STEREO; it should agree with channel_count, so
  // "stereo" goes with 2.
  const char* port_type;
  // Names the port on the opposite side that may share its buffer with this one, or
  // CLAP_INVALID_ID for none. With a pair, input and output pointers can be equal, and writing
  // then destroys the input.
  clap_id in_place_pair;
} clap_audio_port_info_t;

// Inputs and outputs are counted separately, so index 0 exists once for each value of is_input.
typedef struct clap_plugin_audio_ports {
  uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
  bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

// The supported dialects are a mask, while preferred_dialect is a single bit out of it. All
// members need at most 4-byte alignment, so the struct ends at 268 with no tail padding.
typedef struct clap_note_port_info {
  clap_id id;
  uint32_t supported_dialects;
  uint32_t preferred_dialect;
  char name[256];
} clap_note_port_info_t;

typedef struct clap_plugin_note_ports {
  uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
  bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
} clap_plugin_note_ports_t;

typedef struct clap_plugin_latency {
  // The delay in samples, which the host uses to line the plug-in up with other tracks.
  uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;

// Consecutive numbers, not bits: 3 means project and is not preset and duplicate combined.
enum {
  CLAP_STATE_CONTEXT_FOR_PRESET = 1,
  CLAP_STATE_CONTEXT_FOR_DUPLICATE = 2,
  CLAP_STATE_CONTEXT_FOR_PROJECT = 3,
};

// "clap.state" with the purpose of the save or load.
typedef struct clap_plugin_state_context {
  // Unlike clap_plugin_state, the call says what the data is for, so a preset can for instance
  // leave out what belongs only to a project.
  bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream, uint32_t context_type);
  bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream, uint32_t context_type);
} clap_plugin_state_context_t;

// ---- parameter indication ----
typedef struct clap_color {
  uint8_t alpha;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
} clap_color_t;

// States that exclude each other, passed as the automation_state of set_automation.
enum {
  CLAP_PARAM_INDICATION_AUTOMATION_NONE = 0,
  CLAP_PARAM_INDICATION_AUTOMATION_PRESENT = 1,
  CLAP_PARAM_INDICATION_AUTOMATION_PLAYING = 2,
  CLAP_PARAM_INDICATION_AUTOMATION_RECORDING = 3,
  CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING = 4,
};

typedef struct clap_plugin_param_indication {
  // A null color means that the host has none to offer, and label and description can be null too,
  // so each pointer is tested on its own.
  void (*set_mapping)(const clap_plugin_t* plugin, clap_id param_id, bool has_mapping,
                      const clap_color_t* color, const char* label, const char* description);
  void (*set_automation)(const clap_plugin_t* plugin, clap_id param_id, uint32_t automation_state,
                         const clap_color_t* color);
} clap_plugin_param_indication_t;

// ---- context menus ----
enum {
  CLAP_CONTEXT_MENU_TARGET_KIND_GLOBAL = 0,
  CLAP_CONTEXT_MENU_TARGET_KIND_PARAM = 1,
};
// The item kind decides which struct the untyped item_data of add_item points to: an entry, a
// check entry, a submenu or a title. Separator and submenu end carry no data. A begin and an end
// have to enclose the items between them.
enum {
  CLAP_CONTEXT_MENU_ITEM_ENTRY = 0,
  CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY = 1,
  CLAP_CONTEXT_MENU_ITEM_SEPARATOR = 2,
  CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU = 3,
  CLAP_CONTEXT_MENU_ITEM_END_SUBMENU = 4,
  CLAP_CONTEXT_MENU_ITEM_TITLE = 5,
};

// The id counts only for the kind PARAM, where it is a parameter id; for GLOBAL it has no meaning.
typedef struct clap_context_menu_target {
  uint32_t kind;
  clap_id id;
} clap_context_menu_target_t;

// The bool at 8 is followed by 3 bytes of padding, and action_id sits at 12. That id is what
// perform gets back when the item is chosen.
typedef struct clap_context_menu_entry {
  const char* label;
  bool is_enabled;
  clap_id action_id;
} clap_context_menu_entry_t;

// The second bool takes up a byte that is padding in the plain entry, so action_id stays at 12 and
// both structs have 16 bytes.
typedef struct clap_context_menu_check_entry {
  const char* label;
  bool is_enabled;
  bool is_checked;
  clap_id action_id;
} clap_context_menu_check_entry_t;

typedef struct clap_context_menu_item_title {
  const char* title;
  bool is_enabled;
} clap_context_menu_item_title_t;

typedef struct clap_context_menu_submenu {
  const char* label;
  bool is_enabled;
} clap_context_menu_submenu_t;

// Items are added one after another, and their order is the order in the menu. Ask supports first
// for kinds that a builder may not know.
typedef struct clap_context_menu_builder {
  void* ctx;
  bool (*add_item)(const struct clap_context_menu_builder* builder, uint32_t item_kind,
                   const void* item_data);
  bool (*supports)(const struct clap_context_menu_builder* builder, uint32_t item_kind);
} clap_context_menu_builder_t;

// A menu takes two steps: populate lists the items with ids chosen by the plug-in, and perform
// later receives one of these ids with the same target.
typedef struct clap_plugin_context_menu {
  bool (*populate)(const clap_plugin_t* plugin, const clap_context_menu_target_t* target,
                   const clap_context_menu_builder_t* builder);
  bool (*perform)(const clap_plugin_t* plugin, const clap_context_menu_target_t* target,
                  clap_id action_id);
} clap_plugin_context_menu_t;

// The same two steps in the other direction, for adding the host's own items to a menu drawn by
// the plug-in. With popup the host draws the whole menu instead, and can_popup tells whether it is
// able to.
typedef struct clap_host_context_menu {
  bool (*populate)(const clap_host_t* host, const clap_context_menu_target_t* target,
                   const clap_context_menu_builder_t* builder);
  bool (*perform)(const clap_host_t* host, const clap_context_menu_target_t* target,
                  clap_id action_id);
  bool (*can_popup)(const clap_host_t* host);
  bool (*popup)(const clap_host_t* host, const clap_context_menu_target_t* target,
                int32_t screen_index, int32_t x, int32_t y);
} clap_host_context_menu_t;

// Tail in samples; INT32_MAX or more means infinite.
typedef struct clap_plugin_tail {
  uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

// Called on the audio thread when the tail changed.
typedef struct clap_host_tail {
  void (*changed)(const clap_host_t* host);
} clap_host_tail_t;

typedef struct clap_host_log {
  // The message is a finished string, so formatting is up to the caller.
  void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;

typedef struct clap_plugin_timer_support {
  void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

// The id is chosen by the host and written to timer_id. It comes back in on_timer, which is how
// several timers are told apart, and it is needed to unregister.
typedef struct clap_host_timer_support {
  bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
  bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

// The api string says which union member is set, so compare it before reading one. The members
// share offset 8, and reading x11 for another api would turn a pointer into a window number.
typedef struct clap_window {
  const char* api;
  union {
    void* cocoa;
    void* uikit;
    clap_xwnd x11;
    void* win32;
    void* ptr;
  };
} clap_window_t;

// Three bools and 1 byte of padding come before the ratio at 4. The two ratio fields matter only
// when preserve_aspect_ratio is set.
typedef struct clap_gui_resize_hints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  uint32_t aspect_ratio_width;
  uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

// Fifteen functions for the life of one window. After create come scaling, sizing and set_parent
// or set_transient, then show; destroy ends it, and a later create starts again.
typedef struct clap_plugin_gui {
  // Takes api and is_floating together, because an embedded and a floating window can be supported
  // differently on the same window system.
  bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
  bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
  bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
  void (*destroy)(const clap_plugin_t* plugin);
  bool (*set_scale)(const clap_plugin_t* plugin, double scale);
  bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
  bool (*can_resize)(const clap_plugin_t* plugin);
  bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
  // Changes the wanted size in place to the nearest usable one without resizing; set_size then
  // applies it.
  bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
  bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
  bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
  bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
  void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
  bool (*show)(const clap_plugin_t* plugin);
  bool (*hide)(const clap_plugin_t* plugin);
} clap_plugin_gui_t;

// Requests from the plug-in to the host. A true result of request_resize says that the host
// accepted the request, not necessarily that the window already has the new size.
typedef struct clap_host_gui {
  void (*resize_hints_changed)(const clap_host_t* host);
  bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
  bool (*request_show)(const clap_host_t* host);
  bool (*request_hide)(const clap_host_t* host);
  // With was_destroyed set, the host has to answer by calling the plug-in's gui destroy to finish
  // the cleanup.
  void (*closed)(const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

// ---- host integration: fd support, remote controls, preset load, voice info, preset discovery ----

typedef uint64_t clap_timestamp;

typedef struct clap_plugin_posix_fd_support {
  // The flags say what happened on the descriptor and can hold several bits at once, for example 5
  // for READ together with ERROR.
  void (*on_fd)(const clap_plugin_t* plugin, int fd, uint32_t flags);
} clap_plugin_posix_fd_support_t;

// Flags are a mask of wanted events, and modify_fd replaces the mask of a registered descriptor.
// Unregister before closing it, since the system may give the same number to another file.
typedef struct clap_host_posix_fd_support {
  bool (*register_fd)(const clap_host_t* host, int fd, uint32_t flags);
  bool (*modify_fd)(const clap_host_t* host, int fd, uint32_t flags);
  bool (*unregister_fd)(const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

// Two 256-byte names with the id between them put param_ids at 516. Eight ids of 4 bytes end at
// 548, where the bool follows, and 3 bytes of padding give 552.
typedef struct clap_remote_controls_page {
  char section_name[256];
  clap_id page_id;
  char page_name[256];
  // Always eight places; an unused one holds CLAP_INVALID_ID, because 0 can be a real parameter
  // id.
  clap_id param_ids[8];
  bool is_for_preset;
} clap_remote_controls_page_t;

typedef struct clap_plugin_remote_controls {
  uint32_t (*count)(const clap_plugin_t* plugin);
  bool (*get)(const clap_plugin_t* plugin, uint32_t page_index, clap_remote_controls_page_t* page);
} clap_plugin_remote_controls_t;

typedef struct clap_host_remote_controls {
  void (*changed)(const clap_host_t* host);
  void (*suggest_page)(const clap_host_t* host, clap_id page_id);
} clap_host_remote_controls_t;

// location_kind says how to read location: for a preset inside the plug-in there is no path.
// load_key picks one preset in a container that holds several.
typedef struct clap_plugin_preset_load {
  bool (*from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                        const char* load_key);
} clap_plugin_preset_load_t;

// The outcome goes back with the same kind, location and key, so the host can match it to its
// request.
typedef struct clap_host_preset_load {
  void (*on_error)(const clap_host_t* host, uint32_t location_kind, const char* location,
                   const char* load_key, int32_t os_error, const char* msg);
  void (*loaded)(const clap_host_t* host, uint32_t location_kind, const char* location,
                 const char* load_key);
} clap_host_preset_load_t;

// The count is the number of voices the current patch can use, and the capacity is the most that
// can be allocated, so the count lies between 1 and the capacity.
typedef struct clap_voice_info {
  uint32_t voice_count;
  uint32_t voice_capacity;
  uint64_t flags;
} clap_voice_info_t;

typedef struct clap_plugin_voice_info {
  bool (*get)(const clap_plugin_t* plugin, clap_voice_info_t* info);
} clap_plugin_voice_info_t;

typedef struct clap_host_voice_info {
  void (*changed)(const clap_host_t* host);
} clap_host_voice_info_t;

// The abi string names the plug-in format and id is read by that format's rules, so both are
// needed to identify a plug-in.
typedef struct clap_universal_plugin_id {
  const char* abi;
  const char* id;
} clap_universal_plugin_id_t;

// A sink that get_metadata calls while it reads one location. The order matters: begin_preset
// opens a preset, and the calls after it describe that preset until the next begin_preset.
typedef struct clap_preset_discovery_metadata_receiver {
  void* receiver_data;
  void (*on_error)(const struct clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                   const char* error_message);
  // A false result tells the provider to stop sending data for this file.
  bool (*begin_preset)(const struct clap_preset_discovery_metadata_receiver* receiver,
                       const char* name, const char* load_key);
  void (*add_plugin_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                        const clap_universal_plugin_id_t* plugin_id);
  void (*set_soundpack_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                           const char* soundpack_id);
  void (*set_flags)(const struct clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
  void (*add_creator)(const struct clap_preset_discovery_metadata_receiver* receiver,
                      const char* creator);
  void (*set_description)(const struct clap_preset_discovery_metadata_receiver* receiver,
                          const char* description);
  void (*set_timestamps)(const struct clap_preset_discovery_metadata_receiver* receiver,
                         clap_timestamp creation_time, clap_timestamp modification_time);
  void (*add_feature)(const struct clap_preset_discovery_metadata_receiver* receiver,
                      const char* feature);
  void (*add_extra_info)(const struct clap_preset_discovery_metadata_receiver* receiver,
                         const char* key, const char* value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype {
  const char* name;
  const char* description;
  const char* file_extension;
} clap_preset_discovery_filetype_t;

// Both flags and kind are 4 bytes wide with a pointer behind, so each gets 4 bytes of padding,
// which puts name at 8 and location at 24.
typedef struct clap_preset_discovery_location {
  uint32_t flags;
  const char* name;
  uint32_t kind;
  const char* location;
} clap_preset_discovery_location_t;

// The id links presets to the pack: it is the text that set_soundpack_id passes for each preset
// belonging to it.
typedef struct clap_preset_discovery_soundpack {
  uint32_t flags;
  const char* id;
  const char* name;
  const char* description;
  const char* homepage_url;
  const char* vendor;
  const char* image_path;
  clap_timestamp release_timestamp;
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor {
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor;
} clap_preset_discovery_provider_descriptor_t;

// Created by the factory for one indexer. Its init declares file types, locations and packs to
// that indexer, and get_metadata is then called for what was found there.
typedef struct clap_preset_discovery_provider {
  const clap_preset_discovery_provider_descriptor_t* desc;
  void* provider_data;
  bool (*init)(const struct clap_preset_discovery_provider* provider);
  void (*destroy)(const struct clap_preset_discovery_provider* provider);
  bool (*get_metadata)(const struct clap_preset_discovery_provider* provider, uint32_t location_kind,
                       const char* location, const clap_preset_discovery_metadata_receiver_t* receiver);
  const void* (*get_extension)(const struct clap_preset_discovery_provider* provider,
                               const char* extension_id);
} clap_preset_discovery_provider_t;

// The host's half of discovery. As with clap_host, the 12-byte version is padded and the first
// pointer stands at 16.
typedef struct clap_preset_discovery_indexer {
  clap_version_t clap_version;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  void* indexer_data;
  bool (*declare_filetype)(const struct clap_preset_discovery_indexer* indexer,
                           const clap_preset_discovery_filetype_t* filetype);
  bool (*declare_location)(const struct clap_preset_discovery_indexer* indexer,
                           const clap_preset_discovery_location_t* location);
  bool (*declare_soundpack)(const struct clap_preset_discovery_indexer* indexer,
                            const clap_preset_discovery_soundpack_t* soundpack);
  const void* (*get_extension)(const struct clap_preset_discovery_indexer* indexer,
                               const char* extension_id);
} clap_preset_discovery_indexer_t;

// Discovery has a factory of its own, reached through the same entry, so a host can index presets
// without creating a plug-in instance.
typedef struct clap_preset_discovery_factory {
  uint32_t (*count)(const struct clap_preset_discovery_factory* factory);
  const clap_preset_discovery_provider_descriptor_t* (*get_descriptor)(
      const struct clap_preset_discovery_factory* factory, uint32_t index);
  const clap_preset_discovery_provider_t* (*create)(const struct clap_preset_discovery_factory* factory,
                                                     const clap_preset_discovery_indexer_t* indexer,
                                                     const char* provider_id);
} clap_preset_discovery_factory_t;

}  // extern "C"

// ---- constants ----

inline constexpr clap_version_t CLAP_VERSION = {1, 2, 2};
// The largest 32-bit value, so 0 remains a usable id and must not be taken for "none".
inline constexpr clap_id CLAP_INVALID_ID = 0xffffffffu;
// The structs above spell the lengths of their name arrays as 256, so this constant and those
// arrays must be changed together.
inline constexpr uint32_t CLAP_NAME_SIZE = 256;
// Matches the module array of clap_param_info.
inline constexpr uint32_t CLAP_PATH_SIZE = 1024;
// One beat is 2147483648 units, so 2.5 beats are stored as 5368709120. This exceeds 32 bits, so
// the arithmetic has to be done in 64.
inline constexpr uint64_t CLAP_BEATTIME_FACTOR = 1ull << 31;
inline constexpr uint64_t CLAP_SECTIME_FACTOR = 1ull << 31;
// The event numbers below count only in this space; an event with another space_id can reuse them
// with another meaning.
inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

inline constexpr uint32_t CLAP_EVENT_IS_LIVE = 1;
inline constexpr uint32_t CLAP_EVENT_DONT_RECORD = 2;

// Based on uint16_t to match the type field of the header. The numbers are an enumeration, so
// compare them for equality and do not test bits.
enum : uint16_t {
  CLAP_EVENT_NOTE_ON = 0,
  CLAP_EVENT_NOTE_OFF = 1,
  CLAP_EVENT_NOTE_CHOKE = 2,
  CLAP_EVENT_NOTE_END = 3,
  CLAP_EVENT_NOTE_EXPRESSION = 4,
  CLAP_EVENT_PARAM_VALUE = 5,
  CLAP_EVENT_PARAM_MOD = 6,
  CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
  CLAP_EVENT_PARAM_GESTURE_END = 8,
  CLAP_EVENT_TRANSPORT = 9,
  CLAP_EVENT_MIDI = 10,
  CLAP_EVENT_MIDI_SYSEX = 11,
  CLAP_EVENT_MIDI2 = 12,
};

enum : clap_log_severity {
  CLAP_LOG_DEBUG = 0,
  CLAP_LOG_INFO = 1,
  CLAP_LOG_WARNING = 2,
  CLAP_LOG_ERROR = 3,
  CLAP_LOG_FATAL = 4,
  CLAP_LOG_HOST_MISBEHAVING = 5,
  CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

// The difference between 2 and 4 matters when the output fades: the first lets the host stop once
// the sound is quiet, while sleep says that no processing is needed until the next event.
enum : clap_process_status {
  CLAP_PROCESS_ERROR = 0,
  CLAP_PROCESS_CONTINUE = 1,
  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
  CLAP_PROCESS_TAIL = 3,
  CLAP_PROCESS_SLEEP = 4,
};

// Single bits, combined by addition: a playing transport with tempo and beats gives 1 + 2 + 16 =
// 19.
enum : uint32_t {
  CLAP_TRANSPORT_HAS_TEMPO = 1,
  CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 2,
  CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 4,
  CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 8,
  CLAP_TRANSPORT_IS_PLAYING = 16,
  CLAP_TRANSPORT_IS_RECORDING = 32,
  CLAP_TRANSPORT_IS_LOOP_ACTIVE = 64,
  CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 128,
};

// A mask, so a stepped parameter that can be automated has 1 + 32 = 33. The per-note, per-key,
// per-channel and per-port bits refine the general automation or modulation bit and are set in
// addition to it.
enum : uint32_t {
  CLAP_PARAM_IS_STEPPED = 1,
  CLAP_PARAM_IS_PERIODIC = 2,
  CLAP_PARAM_IS_HIDDEN = 4,
  CLAP_PARAM_IS_READONLY = 8,
  CLAP_PARAM_IS_BYPASS = 16,
  CLAP_PARAM_IS_AUTOMATABLE = 32,
  CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 64,
  CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 128,
  CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 256,
  CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 512,
  CLAP_PARAM_IS_MODULATABLE = 1024,
  CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 2048,
  CLAP_PARAM_IS_MODULATABLE_PER_KEY = 4096,
  CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 8192,
  CLAP_PARAM_IS_MODULATABLE_PER_PORT = 16384,
  CLAP_PARAM_REQUIRES_PROCESS = 32768,
  CLAP_PARAM_IS_ENUM = 65536,
};

// Bits that can be combined, from values alone up to everything. Changes covered by ALL concern
// the parameter list itself and need a deactivated plug-in.
enum : uint32_t {
  CLAP_PARAM_RESCAN_VALUES = 1,
  CLAP_PARAM_RESCAN_TEXT = 2,
  CLAP_PARAM_RESCAN_INFO = 4,
  CLAP_PARAM_RESCAN_ALL = 8,
};

enum : uint32_t {
  CLAP_PARAM_CLEAR_ALL = 1,
  CLAP_PARAM_CLEAR_AUTOMATIONS = 2,
  CLAP_PARAM_CLEAR_MODULATIONS = 4,
};

enum : uint32_t {
  CLAP_AUDIO_PORT_IS_MAIN = 1,
  CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2,
  CLAP_AUDIO_PORT_PREFERS_64BITS = 4,
  CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8,
};

enum : uint32_t {
  CLAP_AUDIO_PORTS_RESCAN_NAMES = 1,
  CLAP_AUDIO_PORTS_RESCAN_FLAGS = 2,
  CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 4,
  CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 8,
  CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 16,
  CLAP_AUDIO_PORTS_RESCAN_LIST = 32,
};

// Bits for supported_dialects: CLAP and MPE together are 1 + 4 = 5.
enum : uint32_t {
  CLAP_NOTE_DIALECT_CLAP = 1,
  CLAP_NOTE_DIALECT_MIDI = 2,
  CLAP_NOTE_DIALECT_MIDI_MPE = 4,
  CLAP_NOTE_DIALECT_MIDI2 = 8,
};

enum : uint32_t {
  CLAP_NOTE_PORTS_RESCAN_ALL = 1,
  CLAP_NOTE_PORTS_RESCAN_NAMES = 2,
};

// The underlying type is that of expression_id. The range of value depends on the kind: tuning is
// in semitones, while brightness and pressure run from 0 to 1.
enum : clap_note_expression {
  CLAP_NOTE_EXPRESSION_VOLUME = 0,
  CLAP_NOTE_EXPRESSION_PAN = 1,
  CLAP_NOTE_EXPRESSION_TUNING = 2,
  CLAP_NOTE_EXPRESSION_VIBRATO = 3,
  CLAP_NOTE_EXPRESSION_EXPRESSION = 4,
  CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5,
  CLAP_NOTE_EXPRESSION_PRESSURE = 6,
};

inline constexpr const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";
inline constexpr const char CLAP_WINDOW_API_X11[] = "x11";
inline constexpr const char CLAP_WINDOW_API_WAYLAND[] = "wayland";
inline constexpr const char CLAP_EXT_PARAMS[] = "clap.params";
inline constexpr const char CLAP_EXT_STATE[] = "clap.state";
inline constexpr const char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
inline constexpr const char CLAP_EXT_LOG[] = "clap.log";
inline constexpr const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";
inline constexpr const char CLAP_EXT_LATENCY[] = "clap.latency";
inline constexpr const char CLAP_EXT_TAIL[] = "clap.tail";
// Ids are compared as whole strings, so the part after the slash belongs to the id and a different
// number means a different interface.
inline constexpr const char CLAP_EXT_STATE_CONTEXT[] = "clap.state-context/2";
inline constexpr const char CLAP_EXT_PARAM_INDICATION[] = "clap.param-indication/4";
// The draft id stands for the same struct as the id without draft. Answer both with the same
// pointer.
inline constexpr const char CLAP_EXT_PARAM_INDICATION_COMPAT[] = "clap.param-indication.draft/4";
inline constexpr const char CLAP_EXT_CONTEXT_MENU[] = "clap.context-menu/1";
inline constexpr const char CLAP_EXT_CONTEXT_MENU_COMPAT[] = "clap.context-menu.draft/0";
inline constexpr const char CLAP_EXT_NOTE_NAME[] = "clap.note-name";
inline constexpr const char CLAP_PORT_MONO[] = "mono";
inline constexpr const char CLAP_PORT_STEREO[] = "stereo";
inline constexpr const char CLAP_PLUGIN_FEATURE_INSTRUMENT[] = "instrument";
inline constexpr const char CLAP_PLUGIN_FEATURE_SYNTHESIZER[] = "synthesizer";
// The same text as CLAP_PORT_STEREO but for another purpose: this one goes into the descriptor's
// feature list, the other into port_type.
inline constexpr const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";

// Host integration. Hosts written against the drafts still ask for the older ids.
inline constexpr const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";
inline constexpr const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
inline constexpr const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";
inline constexpr const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
inline constexpr const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";
inline constexpr const char CLAP_EXT_VOICE_INFO[] = "clap.voice-info";
inline constexpr const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
inline constexpr const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] =
    "clap.preset-discovery-factory/draft-2";

enum : uint32_t {
  CLAP_POSIX_FD_READ = 1,
  CLAP_POSIX_FD_WRITE = 2,
  CLAP_POSIX_FD_ERROR = 4,
};

// Equal to the length of param_ids in clap_remote_controls_page, which is written there as a plain
// 8.
inline constexpr uint32_t CLAP_REMOTE_CONTROLS_COUNT = 8;
inline constexpr uint64_t CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES = 1;
// Zero is reserved for "not known", so it must not be shown as a date.
inline constexpr clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;

// Kinds, not bits; for PLUGIN the presets are inside the library and the location string is not
// used.
enum : uint32_t {
  CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
  CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

enum : uint32_t {
  CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1,
  CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 2,
  CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 4,
  CLAP_PRESET_DISCOVERY_IS_FAVORITE = 8,
};

// ---- layout checks (sizes and offsets of the published x86-64 ABI) ----

#define WEFTLINE_ABI_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

// From here on each struct is checked by total size and by field offset. The size catches lost or
// added tail fields, and the offsets catch two fields of equal width changing places, which leaves
// the size as it was.
static_assert(sizeof(clap_version_t) == 12);
WEFTLINE_ABI_AT(clap_version_t, minor, 4);
WEFTLINE_ABI_AT(clap_version_t, revision, 8);

// 12 bytes of version, 4 of padding and three pointers give 12 + 4 + 24 = 40.
static_assert(sizeof(clap_plugin_entry_t) == 40);
WEFTLINE_ABI_AT(clap_plugin_entry_t, init, 16);
WEFTLINE_ABI_AT(clap_plugin_entry_t, deinit, 24);
WEFTLINE_ABI_AT(clap_plugin_entry_t, get_factory, 32);

static_assert(sizeof(clap_plugin_factory_t) == 24);
WEFTLINE_ABI_AT(clap_plugin_factory_t, get_plugin_descriptor, 8);
WEFTLINE_ABI_AT(clap_plugin_factory_t, create_plugin, 16);

static_assert(sizeof(clap_plugin_descriptor_t) == 88);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, id, 16);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, name, 24);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, vendor, 32);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, url, 40);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, manual_url, 48);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, support_url, 56);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, version, 64);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, description, 72);
WEFTLINE_ABI_AT(clap_plugin_descriptor_t, features, 80);

// Function tables are checked entry by entry because all entries are 8 bytes wide: a swapped pair
// would compile and then call the wrong function.
static_assert(sizeof(clap_plugin_t) == 96);
WEFTLINE_ABI_AT(clap_plugin_t, plugin_data, 8);
WEFTLINE_ABI_AT(clap_plugin_t, init, 16);
WEFTLINE_ABI_AT(clap_plugin_t, destroy, 24);
WEFTLINE_ABI_AT(clap_plugin_t, activate, 32);
WEFTLINE_ABI_AT(clap_plugin_t, deactivate, 40);
WEFTLINE_ABI_AT(clap_plugin_t, start_processing, 48);
WEFTLINE_ABI_AT(clap_plugin_t, stop_processing, 56);
WEFTLINE_ABI_AT(clap_plugin_t, reset, 64);
WEFTLINE_ABI_AT(clap_plugin_t, process, 72);
WEFTLINE_ABI_AT(clap_plugin_t, get_extension, 80);
WEFTLINE_ABI_AT(clap_plugin_t, on_main_thread, 88);

static_assert(sizeof(clap_host_t) == 88);
WEFTLINE_ABI_AT(clap_host_t, host_data, 16);
WEFTLINE_ABI_AT(clap_host_t, name, 24);
WEFTLINE_ABI_AT(clap_host_t, vendor, 32);
WEFTLINE_ABI_AT(clap_host_t, url, 40);
WEFTLINE_ABI_AT(clap_host_t, version, 48);
WEFTLINE_ABI_AT(clap_host_t, get_extension, 56);
WEFTLINE_ABI_AT(clap_host_t, request_restart, 64);
WEFTLINE_ABI_AT(clap_host_t, request_process, 72);
WEFTLINE_ABI_AT(clap_host_t, request_callback, 80);

static_assert(sizeof(clap_process_t) == 64);
WEFTLINE_ABI_AT(clap_process_t, frames_count, 8);
WEFTLINE_ABI_AT(clap_process_t, transport, 16);
WEFTLINE_ABI_AT(clap_process_t, audio_inputs, 24);
WEFTLINE_ABI_AT(clap_process_t, audio_outputs, 32);
WEFTLINE_ABI_AT(clap_process_t, audio_inputs_count, 40);
WEFTLINE_ABI_AT(clap_process_t, audio_outputs_count, 44);
WEFTLINE_ABI_AT(clap_process_t, in_events, 48);
WEFTLINE_ABI_AT(clap_process_t, out_events, 56);

static_assert(sizeof(clap_audio_buffer_t) == 32);
WEFTLINE_ABI_AT(clap_audio_buffer_t, data64, 8);
WEFTLINE_ABI_AT(clap_audio_buffer_t, channel_count, 16);
WEFTLINE_ABI_AT(clap_audio_buffer_t, latency, 20);
WEFTLINE_ABI_AT(clap_audio_buffer_t, constant_mask, 24);

static_assert(sizeof(clap_event_header_t) == 16);
WEFTLINE_ABI_AT(clap_event_header_t, time, 4);
WEFTLINE_ABI_AT(clap_event_header_t, space_id, 8);
WEFTLINE_ABI_AT(clap_event_header_t, type, 10);
WEFTLINE_ABI_AT(clap_event_header_t, flags, 12);

static_assert(sizeof(clap_event_note_t) == 40);
WEFTLINE_ABI_AT(clap_event_note_t, note_id, 16);
WEFTLINE_ABI_AT(clap_event_note_t, port_index, 20);
WEFTLINE_ABI_AT(clap_event_note_t, channel, 22);
WEFTLINE_ABI_AT(clap_event_note_t, key, 24);
WEFTLINE_ABI_AT(clap_event_note_t, velocity, 32);

static_assert(sizeof(clap_event_note_expression_t) == 40);
WEFTLINE_ABI_AT(clap_event_note_expression_t, expression_id, 16);
WEFTLINE_ABI_AT(clap_event_note_expression_t, note_id, 20);
WEFTLINE_ABI_AT(clap_event_note_expression_t, port_index, 24);
WEFTLINE_ABI_AT(clap_event_note_expression_t, channel, 26);
WEFTLINE_ABI_AT(clap_event_note_expression_t, key, 28);
WEFTLINE_ABI_AT(clap_event_note_expression_t, value, 32);

static_assert(sizeof(clap_event_param_value_t) == 56);
WEFTLINE_ABI_AT(clap_event_param_value_t, param_id, 16);
WEFTLINE_ABI_AT(clap_event_param_value_t, cookie, 24);
WEFTLINE_ABI_AT(clap_event_param_value_t, note_id, 32);
WEFTLINE_ABI_AT(clap_event_param_value_t, port_index, 36);
WEFTLINE_ABI_AT(clap_event_param_value_t, channel, 38);
WEFTLINE_ABI_AT(clap_event_param_value_t, key, 40);
WEFTLINE_ABI_AT(clap_event_param_value_t, value, 48);

static_assert(sizeof(clap_event_param_mod_t) == 56);
WEFTLINE_ABI_AT(clap_event_param_mod_t, param_id, 16);
WEFTLINE_ABI_AT(clap_event_param_mod_t, cookie, 24);
WEFTLINE_ABI_AT(clap_event_param_mod_t, note_id, 32);
WEFTLINE_ABI_AT(clap_event_param_mod_t, port_index, 36);
WEFTLINE_ABI_AT(clap_event_param_mod_t, channel, 38);
WEFTLINE_ABI_AT(clap_event_param_mod_t, key, 40);
WEFTLINE_ABI_AT(clap_event_param_mod_t, amount, 48);

static_assert(sizeof(clap_event_param_gesture_t) == 20);
WEFTLINE_ABI_AT(clap_event_param_gesture_t, param_id, 16);

static_assert(sizeof(clap_event_transport_t) == 104);
WEFTLINE_ABI_AT(clap_event_transport_t, flags, 16);
WEFTLINE_ABI_AT(clap_event_transport_t, song_pos_beats, 24);
WEFTLINE_ABI_AT(clap_event_transport_t, song_pos_seconds, 32);
WEFTLINE_ABI_AT(clap_event_transport_t, tempo, 40);
WEFTLINE_ABI_AT(clap_event_transport_t, tempo_inc, 48);
WEFTLINE_ABI_AT(clap_event_transport_t, loop_start_beats, 56);
WEFTLINE_ABI_AT(clap_event_transport_t, loop_end_beats, 64);
WEFTLINE_ABI_AT(clap_event_transport_t, loop_start_seconds, 72);
WEFTLINE_ABI_AT(clap_event_transport_t, loop_end_seconds, 80);
WEFTLINE_ABI_AT(clap_event_transport_t, bar_start, 88);
WEFTLINE_ABI_AT(clap_event_transport_t, bar_number, 96);
WEFTLINE_ABI_AT(clap_event_transport_t, tsig_num, 100);
WEFTLINE_ABI_AT(clap_event_transport_t, tsig_denom, 102);

// The offset of data shows that no padding follows the port, and the size of 24 includes the 3
// bytes at the end.
static_assert(sizeof(clap_event_midi_t) == 24);
WEFTLINE_ABI_AT(clap_event_midi_t, port_index, 16);
WEFTLINE_ABI_AT(clap_event_midi_t, data, 18);

static_assert(sizeof(clap_event_midi_sysex_t) == 40);
WEFTLINE_ABI_AT(clap_event_midi_sysex_t, port_index, 16);
WEFTLINE_ABI_AT(clap_event_midi_sysex_t, buffer, 24);
WEFTLINE_ABI_AT(clap_event_midi_sysex_t, size, 32);

static_assert(sizeof(clap_event_midi2_t) == 36);
WEFTLINE_ABI_AT(clap_event_midi2_t, port_index, 16);
WEFTLINE_ABI_AT(clap_event_midi2_t, data, 20);

static_assert(sizeof(clap_input_events_t) == 24);
WEFTLINE_ABI_AT(clap_input_events_t, size, 8);
WEFTLINE_ABI_AT(clap_input_events_t, get, 16);

static_assert(sizeof(clap_output_events_t) == 16);
WEFTLINE_ABI_AT(clap_output_events_t, try_push, 8);

static_assert(sizeof(clap_plugin_params_t) == 48);
WEFTLINE_ABI_AT(clap_plugin_params_t, get_info, 8);
WEFTLINE_ABI_AT(clap_plugin_params_t, get_value, 16);
WEFTLINE_ABI_AT(clap_plugin_params_t, value_to_text, 24);
WEFTLINE_ABI_AT(clap_plugin_params_t, text_to_value, 32);
WEFTLINE_ABI_AT(clap_plugin_params_t, flush, 40);

// The sum is 4 + 4 + 8 + 256 + 1024 + 24 = 1320, so any change to the name or module length shows
// here.
static_assert(sizeof(clap_param_info_t) == 1320);
WEFTLINE_ABI_AT(clap_param_info_t, flags, 4);
WEFTLINE_ABI_AT(clap_param_info_t, cookie, 8);
WEFTLINE_ABI_AT(clap_param_info_t, name, 16);
WEFTLINE_ABI_AT(clap_param_info_t, module, 272);
WEFTLINE_ABI_AT(clap_param_info_t, min_value, 1296);
WEFTLINE_ABI_AT(clap_param_info_t, max_value, 1304);
WEFTLINE_ABI_AT(clap_param_info_t, default_value, 1312);

static_assert(sizeof(clap_host_params_t) == 24);
WEFTLINE_ABI_AT(clap_host_params_t, clear, 8);
WEFTLINE_ABI_AT(clap_host_params_t, request_flush, 16);

static_assert(sizeof(clap_plugin_state_t) == 16);
WEFTLINE_ABI_AT(clap_plugin_state_t, load, 8);
static_assert(sizeof(clap_istream_t) == 16);
WEFTLINE_ABI_AT(clap_istream_t, read, 8);
static_assert(sizeof(clap_ostream_t) == 16);
WEFTLINE_ABI_AT(clap_ostream_t, write, 8);

static_assert(sizeof(clap_plugin_gui_t) == 120);
WEFTLINE_ABI_AT(clap_plugin_gui_t, get_preferred_api, 8);
WEFTLINE_ABI_AT(clap_plugin_gui_t, create, 16);
WEFTLINE_ABI_AT(clap_plugin_gui_t, destroy, 24);
WEFTLINE_ABI_AT(clap_plugin_gui_t, set_scale, 32);
WEFTLINE_ABI_AT(clap_plugin_gui_t, get_size, 40);
WEFTLINE_ABI_AT(clap_plugin_gui_t, can_resize, 48);
WEFTLINE_ABI_AT(clap_plugin_gui_t, get_resize_hints, 56);
WEFTLINE_ABI_AT(clap_plugin_gui_t, adjust_size, 64);
WEFTLINE_ABI_AT(clap_plugin_gui_t, set_size, 72);
WEFTLINE_ABI_AT(clap_plugin_gui_t, set_parent, 80);
WEFTLINE_ABI_AT(clap_plugin_gui_t, set_transient, 88);
WEFTLINE_ABI_AT(clap_plugin_gui_t, suggest_title, 96);
WEFTLINE_ABI_AT(clap_plugin_gui_t, show, 104);
WEFTLINE_ABI_AT(clap_plugin_gui_t, hide, 112);

static_assert(sizeof(clap_host_gui_t) == 40);
WEFTLINE_ABI_AT(clap_host_gui_t, request_resize, 8);
WEFTLINE_ABI_AT(clap_host_gui_t, request_show, 16);
WEFTLINE_ABI_AT(clap_host_gui_t, request_hide, 24);
WEFTLINE_ABI_AT(clap_host_gui_t, closed, 32);

// Size 16 with x11 at 8 also shows that no member of the union is wider than 8 bytes.
static_assert(sizeof(clap_window_t) == 16);
WEFTLINE_ABI_AT(clap_window_t, x11, 8);

static_assert(sizeof(clap_gui_resize_hints_t) == 12);
WEFTLINE_ABI_AT(clap_gui_resize_hints_t, can_resize_vertically, 1);
WEFTLINE_ABI_AT(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
WEFTLINE_ABI_AT(clap_gui_resize_hints_t, aspect_ratio_width, 4);
WEFTLINE_ABI_AT(clap_gui_resize_hints_t, aspect_ratio_height, 8);

static_assert(sizeof(clap_plugin_timer_support_t) == 8);
static_assert(sizeof(clap_host_timer_support_t) == 16);
WEFTLINE_ABI_AT(clap_host_timer_support_t, unregister_timer, 8);
static_assert(sizeof(clap_host_log_t) == 8);

static_assert(sizeof(clap_plugin_audio_ports_t) == 16);
WEFTLINE_ABI_AT(clap_plugin_audio_ports_t, get, 8);
static_assert(sizeof(clap_audio_port_info_t) == 288);
WEFTLINE_ABI_AT(clap_audio_port_info_t, name, 4);
WEFTLINE_ABI_AT(clap_audio_port_info_t, flags, 260);
WEFTLINE_ABI_AT(clap_audio_port_info_t, channel_count, 264);
WEFTLINE_ABI_AT(clap_audio_port_info_t, port_type, 272);
WEFTLINE_ABI_AT(clap_audio_port_info_t, in_place_pair, 280);

static_assert(sizeof(clap_plugin_note_ports_t) == 16);
WEFTLINE_ABI_AT(clap_plugin_note_ports_t, get, 8);
static_assert(sizeof(clap_note_port_info_t) == 268);
WEFTLINE_ABI_AT(clap_note_port_info_t, supported_dialects, 4);
WEFTLINE_ABI_AT(clap_note_port_info_t, preferred_dialect, 8);
WEFTLINE_ABI_AT(clap_note_port_info_t, name, 12);

static_assert(sizeof(clap_plugin_latency_t) == 8);
static_assert(sizeof(clap_plugin_tail_t) == 8);
static_assert(sizeof(clap_plugin_state_context_t) == 16);
static_assert(sizeof(clap_color_t) == 4);
WEFTLINE_ABI_AT(clap_color_t, red, 1);
WEFTLINE_ABI_AT(clap_color_t, blue, 3);
static_assert(sizeof(clap_plugin_param_indication_t) == 16);
WEFTLINE_ABI_AT(clap_plugin_param_indication_t, set_automation, 8);
static_assert(sizeof(clap_context_menu_target_t) == 8);
WEFTLINE_ABI_AT(clap_context_menu_target_t, id, 4);
static_assert(sizeof(clap_context_menu_entry_t) == 16);
WEFTLINE_ABI_AT(clap_context_menu_entry_t, is_enabled, 8);
WEFTLINE_ABI_AT(clap_context_menu_entry_t, action_id, 12);
static_assert(sizeof(clap_context_menu_check_entry_t) == 16);
WEFTLINE_ABI_AT(clap_context_menu_check_entry_t, is_checked, 9);
WEFTLINE_ABI_AT(clap_context_menu_check_entry_t, action_id, 12);
static_assert(sizeof(clap_context_menu_item_title_t) == 16);
static_assert(sizeof(clap_context_menu_submenu_t) == 16);
static_assert(sizeof(clap_context_menu_builder_t) == 24);
WEFTLINE_ABI_AT(clap_context_menu_builder_t, add_item, 8);
WEFTLINE_ABI_AT(clap_context_menu_builder_t, supports, 16);
static_assert(sizeof(clap_plugin_context_menu_t) == 16);
static_assert(sizeof(clap_host_context_menu_t) == 32);
WEFTLINE_ABI_AT(clap_host_context_menu_t, can_popup, 16);
WEFTLINE_ABI_AT(clap_host_context_menu_t, popup, 24);
WEFTLINE_ABI_AT(clap_plugin_state_context_t, load, 8);
static_assert(sizeof(clap_host_tail_t) == 8);

static_assert(sizeof(clap_plugin_posix_fd_support_t) == 8);
static_assert(sizeof(clap_host_posix_fd_support_t) == 24);
WEFTLINE_ABI_AT(clap_host_posix_fd_support_t, modify_fd, 8);
WEFTLINE_ABI_AT(clap_host_posix_fd_support_t, unregister_fd, 16);

// 256 + 4 + 256 + 32 + 1 is 549, rounded up to 552 by the 4-byte alignment of the ids.
static_assert(sizeof(clap_remote_controls_page_t) == 552);
WEFTLINE_ABI_AT(clap_remote_controls_page_t, page_id, 256);
WEFTLINE_ABI_AT(clap_remote_controls_page_t, page_name, 260);
WEFTLINE_ABI_AT(clap_remote_controls_page_t, param_ids, 516);
WEFTLINE_ABI_AT(clap_remote_controls_page_t, is_for_preset, 548);
static_assert(sizeof(clap_plugin_remote_controls_t) == 16);
WEFTLINE_ABI_AT(clap_plugin_remote_controls_t, get, 8);
static_assert(sizeof(clap_host_remote_controls_t) == 16);
WEFTLINE_ABI_AT(clap_host_remote_controls_t, suggest_page, 8);

static_assert(sizeof(clap_plugin_preset_load_t) == 8);
static_assert(sizeof(clap_host_preset_load_t) == 16);
WEFTLINE_ABI_AT(clap_host_preset_load_t, loaded, 8);

static_assert(sizeof(clap_voice_info_t) == 16);
WEFTLINE_ABI_AT(clap_voice_info_t, voice_capacity, 4);
WEFTLINE_ABI_AT(clap_voice_info_t, flags, 8);
static_assert(sizeof(clap_plugin_voice_info_t) == 8);
static_assert(sizeof(clap_host_voice_info_t) == 8);

static_assert(sizeof(clap_universal_plugin_id_t) == 16);
WEFTLINE_ABI_AT(clap_universal_plugin_id_t, id, 8);

// One data pointer and ten functions, 11 times 8 = 88.
static_assert(sizeof(clap_preset_discovery_metadata_receiver_t) == 88);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, on_error, 8);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, begin_preset, 16);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, add_plugin_id, 24);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, set_soundpack_id, 32);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, set_flags, 40);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, add_creator, 48);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, set_description, 56);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, set_timestamps, 64);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, add_feature, 72);
WEFTLINE_ABI_AT(clap_preset_discovery_metadata_receiver_t, add_extra_info, 80);

static_assert(sizeof(clap_preset_discovery_filetype_t) == 24);
WEFTLINE_ABI_AT(clap_preset_discovery_filetype_t, description, 8);
WEFTLINE_ABI_AT(clap_preset_discovery_filetype_t, file_extension, 16);

static_assert(sizeof(clap_preset_discovery_location_t) == 32);
WEFTLINE_ABI_AT(clap_preset_discovery_location_t, name, 8);
WEFTLINE_ABI_AT(clap_preset_discovery_location_t, kind, 16);
WEFTLINE_ABI_AT(clap_preset_discovery_location_t, location, 24);

// The 4-byte flags take a full 8 with padding; six pointers and the 8-byte timestamp add 56 and
// give 64.
static_assert(sizeof(clap_preset_discovery_soundpack_t) == 64);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, id, 8);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, name, 16);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, description, 24);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, homepage_url, 32);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, vendor, 40);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, image_path, 48);
WEFTLINE_ABI_AT(clap_preset_discovery_soundpack_t, release_timestamp, 56);

static_assert(sizeof(clap_preset_discovery_provider_descriptor_t) == 40);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_descriptor_t, id, 16);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_descriptor_t, name, 24);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_descriptor_t, vendor, 32);

static_assert(sizeof(clap_preset_discovery_provider_t) == 48);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_t, provider_data, 8);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_t, init, 16);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_t, destroy, 24);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_t, get_metadata, 32);
WEFTLINE_ABI_AT(clap_preset_discovery_provider_t, get_extension, 40);

static_assert(sizeof(clap_preset_discovery_indexer_t) == 88);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, name, 16);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, vendor, 24);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, url, 32);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, version, 40);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, indexer_data, 48);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, declare_filetype, 56);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, declare_location, 64);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, declare_soundpack, 72);
WEFTLINE_ABI_AT(clap_preset_discovery_indexer_t, get_extension, 80);

static_assert(sizeof(clap_preset_discovery_factory_t) == 24);
WEFTLINE_ABI_AT(clap_preset_discovery_factory_t, get_descriptor, 8);
WEFTLINE_ABI_AT(clap_preset_discovery_factory_t, create, 16);

#undef WEFTLINE_ABI_AT
