-- A Lua DSP processor for Ardour that plays a fixed phrase of MIDI notes from the moment the
-- transport rolls (an export rolls from its range's start), so the track needs no MIDI region:
-- Ardour 7's Lua API cannot fill one. check.sh copies it into Ardour's script folder.
ardour { ["type"] = "dsp", name = "Zorbel Test Phrase", category = "Utility", license = "MIT",
  author = "PolyZorbel tests", description = [[A4 from 0.1 to 0.6 s, E5 from 0.8 to 1.3 s.]] }

-- seconds from the start of the roll, status, key, velocity; session.lua and check.sh use the same
local PHRASE = {
  { 0.1, 0x90, 69, 100 }, { 0.6, 0x80, 69, 0 },
  { 0.8, 0x90, 76, 100 }, { 1.3, 0x80, 76, 0 },
}

local rate = 48000
local rolled = 0  -- frames since the transport started rolling
local next_event = 1

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_init (r) rate = r end

function dsp_run (_, _, n_samples)
  if not Session:transport_rolling () then
    rolled = 0
    next_event = 1
    return
  end
  local m = 1
  while next_event <= #PHRASE do
    local event = PHRASE[next_event]
    local at = math.floor (event[1] * rate) - rolled
    if at >= n_samples then break end
    midiout[m] = { time = math.max (at, 0) + 1, data = { event[2], event[3], event[4] } }
    m = m + 1
    next_event = next_event + 1
  end
  rolled = rolled + n_samples
end
