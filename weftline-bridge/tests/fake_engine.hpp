// An engine that renders nothing and reports scripted meter readings.
#pragma once

#include <cstdint>
#include <vector>

#include "weftline_bridge/engine.hpp"

namespace weftline_bridge_test {

struct MeterReading {
  unsigned slot;
  float first;
  float second;
};

class MeterEngine final : public weftline_bridge::Engine {
 public:
  // Reported at every meters() call until replaced. Reserved up front so reporting never allocates.
  std::vector<MeterReading> readings;
  int meter_calls = 0;

  void note(const weftline_bridge::NoteEvent&) noexcept override {}
  void set_param(uint32_t, float) noexcept override {}
  void process(weftline_bridge::Channels) noexcept override {}
  void reset() noexcept override {}
  void meters(weftline_bridge::MeterSink& sink) noexcept override {
    ++meter_calls;
    for (const MeterReading& r : readings) sink.report(r.slot, r.first, r.second);
  }
  void set_tempo(double) noexcept override {}
};

}  // namespace weftline_bridge_test
