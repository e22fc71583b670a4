// The tempo the standalone hands the plug-in from JACK's transport.
#include <gtest/gtest.h>

#include <cmath>

#include "jack_client.hpp"

namespace {

// The tempo is taken only if JACK is rolling, the position carries bar and beat, and the number is
// usable; otherwise the last one stays. The playing flag follows the rolling state alone, so a
// missing tempo does not clear it.
TEST(FollowTransport, TakesJacksTempoOnlyWhileItRollsAndKeepsTheLastOne) {
  struct Case {
    const char* what;
    jack_transport_state_t state;
    bool bbt;
    double bpm;
    double tempo;  // from a previous tempo of 100
    bool playing;
  };
  const Case cases[] = {
      {"rolling with a tempo", JackTransportRolling, true, 140.0, 140.0, true},
      {"stopped", JackTransportStopped, true, 140.0, 100.0, false},
      {"starting", JackTransportStarting, true, 140.0, 100.0, false},
      {"rolling without bar and beat", JackTransportRolling, false, 140.0, 100.0, true},
      {"rolling with no tempo", JackTransportRolling, true, 0.0, 100.0, true},
      {"rolling with a broken tempo", JackTransportRolling, true, NAN, 100.0, true},
  };
  for (const Case& c : cases) {
    jack_position_t position{};
    // JACK's beats_per_minute is valid only with this bit set, so the case without it offers 140
    // and still expects 100.
    position.valid = c.bbt ? JackPositionBBT : jack_position_bits_t{};
    position.beats_per_minute = c.bpm;
    // 100 differs from the 140 on offer, so a kept tempo cannot pass for a taken one.
    const weftline_host::Transport last{100.0, CLAP_TRANSPORT_HAS_TEMPO};
    const auto t = polyzorbel::follow_transport(last, c.state, position);
    EXPECT_EQ(t.tempo, c.tempo) << c.what;
    EXPECT_TRUE(t.flags & CLAP_TRANSPORT_HAS_TEMPO) << c.what;
    EXPECT_EQ((t.flags & CLAP_TRANSPORT_IS_PLAYING) != 0, c.playing) << c.what;
  }
}

}  // namespace
