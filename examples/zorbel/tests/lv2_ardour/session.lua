-- Ardour (ardour7-lua, headless, on its dummy audio backend) and PolyZorbel.lv2, in two runs
-- (check.sh makes both):
--   session.lua FOLDER make    a new session with a MIDI track playing PolyZorbel, its notes from
--                              the "Zorbel Test Phrase" processor before it; the first 2 s exported
--                              to FOLDER/export/phrase.wav; then the plug-in's first control port
--                              (Scale, 0 .. 4, default 2: 8') set to 4 (2') through Ardour, saved;
--   session.lua FOLDER check   the session loaded again: the plug-in is back with that value, and
--                              the phrase exported again to FOLDER/export/phrase2.wav, now two
--                              octaves higher.
local folder = assert (arg[1], "usage: session.lua FOLDER make|check")
local mode = assert (arg[2], "usage: session.lua FOLDER make|check")
local uri = "https://ostrel-labs.example/lv2/poly-zorbel"
local RATE = 48000
local WAV_PRESET = "75969a1c-3133-4694-864b-a1fa50e43348"  -- Ardour's "WAV @ session-rate"

local function fail (message) print ("FAIL: " .. message) os.exit (1) end

local function zorbel_track ()
  for t in Session:get_tracks ():iter () do
    for i = 0, 16 do
      local p = t:nth_plugin (i)
      if p:isnil () then break end
      if p:display_name () == "PolyZorbel" then return t, p end
    end
  end
  fail ("no track with PolyZorbel")
end

local function export (name)
  if not AudioEngine:running () then fail ("Ardour's audio engine is not running") end
  local e = Session:simple_export ()
  e:set_folder (folder .. "/export")
  e:set_name (name)
  e:set_range (0, 2 * RATE)
  if not e:set_preset (WAV_PRESET) then fail ("no WAV export preset") end
  if not e:check_outputs () then fail ("the session has no outputs to export") end
  if not e:run_export () then fail ("the export of " .. name .. " failed") end
  print ("OK: exported " .. name .. ".wav")
end

if mode == "make" then
  if not create_session (folder, "zorbel", RATE) then fail ("could not create a session") end
  local info = ARDOUR.LuaAPI.new_plugin_info (uri, ARDOUR.PluginType.LV2)
  if info:isnil () then fail ("Ardour does not know " .. uri) end
  local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "Zorbel",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  if tracks:size () ~= 1 then fail ("no MIDI track") end
  local track, zorbel = zorbel_track ()
  local phrase = ARDOUR.LuaAPI.new_luaproc (Session, "Zorbel Test Phrase")
  if phrase:isnil () then fail ("no Zorbel Test Phrase processor (Ardour's script folder)") end
  -- before the instrument: the track's first processor slot
  if track:add_processor_by_index (phrase, 0, nil, true) ~= 0 then fail ("could not add the phrase") end
  print ("OK: a session with PolyZorbel in a MIDI track")
  export ("phrase")
  if not ARDOUR.LuaAPI.set_processor_param (zorbel, 0, 4) then fail ("could not set Scale") end
  Session:save_state ("", false, false, false, false, false)
  print ("OK: saved")
else
  if not load_session (folder, "zorbel") then fail ("could not load the session") end
  local _, zorbel = zorbel_track ()
  local value = ARDOUR.LuaAPI.get_processor_param (zorbel, 0)
  if value ~= 4 then fail ("Scale came back as " .. tostring (value)) end
  print ("OK: the session loaded with PolyZorbel and its value")
  export ("phrase2")
end
