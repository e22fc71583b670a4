// What the host adds to the editor: how it shows each parameter (a controller mapping, automation)
// and its own menu for a control's parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "weftline/indication.hpp"

namespace weftline {

// Main thread only.
class HostUi {
 public:
  // A right click on a control asks for the host's menu while the host offers such menus; the
  // shell takes the request after the input (the host's menu may run a loop of its own) and shows
  // the menu at the click, in logical units.
  struct MenuRequest {
    uint32_t param;
    float x, y;
  };

  explicit HostUi(uint32_t param_count) : param_count_(param_count) {}

  void set_menus_offered(bool offered) noexcept { menus_offered_ = offered; }
  bool menus_offered() const noexcept { return menus_offered_; }
  void request_menu(MenuRequest request) noexcept { menu_request_ = request; }
  bool menu_requested() const noexcept { return menu_request_.has_value(); }
  std::optional<MenuRequest> take_menu_request() noexcept {
    return std::exchange(menu_request_, std::nullopt);
  }

  // Unknown parameters are ignored; the view repaints the parameter's controls.
  void set_indication(uint32_t param, const Indication& indication);
  const Indication& indication(uint32_t param) const noexcept;
  bool indications_changed() const noexcept { return !indicated_.empty(); }
  // The parameters whose indication changed since the last take.
  std::vector<uint32_t> take_indicated() { return std::exchange(indicated_, {}); }

 private:
  uint32_t param_count_;
  bool menus_offered_ = false;
  std::optional<MenuRequest> menu_request_;
  std::vector<Indication> indications_;  // by parameter, grown on the first one set
  std::vector<uint32_t> indicated_;
};

}  // namespace weftline
