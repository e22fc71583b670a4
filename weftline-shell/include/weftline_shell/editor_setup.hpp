// The format-neutral start of an instance's main thread: the editor state, which owns the model
// every host read answers from, around the editor end of a new link.
#pragma once

#include "weftline/editor.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_host_native/editor_view.hpp"
#include "weftline_shell/plugin.hpp"

namespace weftline_shell {

struct EditorSetup {
  weftline::EditorState editor;
  weftline_bridge::EngineEnd engine_end;  // for the shell's `Link`
};

// Every row at its default on both ends, the product's editor state (or one without controls), its
// app version and its preset store with the factory presets. Main thread.
EditorSetup set_up_editor(const WeftlinePlugin& product);

// The product's faceplate picture for each new editor view; without one the view shows the plain
// fill.
weftline_host_native::RasterMaker faceplate_maker(const ProductInfo& ui);

}  // namespace weftline_shell
