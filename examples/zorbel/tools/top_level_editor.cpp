// The plug-in's editor in a top-level X11 window of its own.
#include "top_level_editor.hpp"

namespace polyzorbel {

using weftline_model::Error;

// Creates the plug-in's editor, scales it, opens a window of the size it then reports, and embeds
// and shows it there. The editor keeps a reference to the plug-in, which must therefore outlive
// it.
weftline_model::Result<std::unique_ptr<TopLevelEditor>> TopLevelEditor::open(
    const weftline_host::Plugin& plugin, double scale) {
  auto editor = std::make_unique<TopLevelEditor>(Token{}, plugin);
  const clap_plugin_gui_t* gui = plugin.gui();
  if (!gui || !gui->create(plugin.clap(), CLAP_WINDOW_API_X11, false)) {
    return Error{"the plug-in offers no X11 editor"};
  }
  // Set as soon as create succeeds, so that each error return below destroys the editor through
  // the destructor.
  editor->created_ = true;
  if (!gui->set_scale(plugin.clap(), scale)) return Error{"the editor refused the scale"};
  uint32_t width = 0, height = 0;
  gui->get_size(plugin.clap(), &width, &height);
  auto opened = weftline_host::HostWindow::open(width, height, "PolyZorbel");
  if (!opened) return Error{opened.error()};
  editor->window_ = std::move(*opened);
  const clap_window_t parent = editor->window_->clap();
  if (!gui->set_parent(plugin.clap(), &parent)) return Error{"the editor did not open (see above)"};
  gui->show(plugin.clap());
  return editor;
}

TopLevelEditor::~TopLevelEditor() {
  // The body runs before window_ is released, so the parent window still exists here.
  if (created_) plugin_.gui()->destroy(plugin_.clap());
}

}  // namespace polyzorbel
