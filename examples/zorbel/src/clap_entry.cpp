// The plug-in's only exported symbol.
#include "weftline_clap/entry.hpp"
#include "zorbel/plugin.hpp"

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry_t clap_entry =
    weftline_clap::entry_for<zorbel::PLUGIN>();
