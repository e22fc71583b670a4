// The host's indications and menus in the editor.
#include "weftline/editor/host_ui.hpp"

#include <algorithm>

namespace weftline {

void HostUi::set_indication(uint32_t param, const Indication& indication) {
  if (param >= param_count_) return;
  // The vector stays empty until the first accepted call, and indication() answers NONE until
  // then.
  if (indications_.size() < param_count_) indications_.resize(param_count_);
  if (indications_[param] == indication) return;
  indications_[param] = indication;
  // A parameter is listed once however often it changes, and an empty indication does not take it
  // off the list.
  if (std::find(indicated_.begin(), indicated_.end(), param) == indicated_.end()) {
    indicated_.push_back(param);
  }
}

const Indication& HostUi::indication(uint32_t param) const noexcept {
  static const Indication NONE;
  return param < indications_.size() ? indications_[param] : NONE;
}

}  // namespace weftline
