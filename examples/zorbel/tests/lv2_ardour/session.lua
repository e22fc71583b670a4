-- Ardour (ardour7-lua, headless) and PolyZorbel.lv2, in two runs (check.sh makes both):
--   session.lua FOLDER make    a new session with a MIDI track playing PolyZorbel, its first control
--                              port (Scale, 0 .. 4, default 2) set to 4 through Ardour, saved;
--   session.lua FOLDER check   the session loaded again: the plug-in is back with that value.
local folder = assert (arg[1], "usage: session.lua FOLDER make|check")
local mode = assert (arg[2], "usage: session.lua FOLDER make|check")
local uri = "https://ostrel-labs.example/lv2/poly-zorbel"

local function fail (message) print ("FAIL: " .. message) os.exit (1) end

local function zorbel ()
  for t in Session:get_tracks ():iter () do
    local p = t:nth_plugin (0)
    if not p:isnil () and p:display_name () == "PolyZorbel" then return p end
  end
  fail ("no track with PolyZorbel")
end

if mode == "make" then
  if not create_session (folder, "zorbel", 48000) then fail ("could not create a session") end
  local info = ARDOUR.LuaAPI.new_plugin_info (uri, ARDOUR.PluginType.LV2)
  if info:isnil () then fail ("Ardour does not know " .. uri) end
  local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil, 1, "Zorbel",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  if tracks:size () ~= 1 then fail ("no MIDI track") end
  if not ARDOUR.LuaAPI.set_processor_param (zorbel (), 0, 4) then fail ("could not set Scale") end
  Session:save_state ("", false, false, false, false, false)
  print ("OK: a session with PolyZorbel in a MIDI track, saved")
else
  if not load_session (folder, "zorbel") then fail ("could not load the session") end
  local value = ARDOUR.LuaAPI.get_processor_param (zorbel (), 0)
  if value ~= 4 then fail ("Scale came back as " .. tostring (value)) end
  print ("OK: the session loaded with PolyZorbel and its value")
end
