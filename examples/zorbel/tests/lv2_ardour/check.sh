#!/usr/bin/env bash
# Ardour 7 (Debian's ardour package, ardour7-lua headless on its dummy audio backend) hosts the
# built LV2 bundle: session.lua makes a session with a MIDI track playing PolyZorbel (the notes from
# notes.lua, a Lua processor before the plug-in), exports it to a WAV file, saves it with the
# plug-in's state and loads it back with a value set through Ardour, then exports it again.
# zorbel_wav_notes checks both files: silence, then A4 and E5 audible at their pitch; after the
# reload two octaves higher (Scale 2'). The saved state holds the plug-in's "WFTL" chunk.
#   check.sh <LV2 folder holding PolyZorbel.lv2> <zorbel_wav_notes program>
set -uo pipefail
lv2_dir=$(cd "${1:?usage: check.sh LV2_FOLDER WAV_NOTES}" && pwd)
wav_notes=${2:?usage: check.sh LV2_FOLDER WAV_NOTES}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-session.XXXXXX")
trap 'rm -rf "${work}"' EXIT
export HOME="${work}/home"  # Ardour's own configuration stays in the scratch folder
mkdir -p "${HOME}/.config/ardour7/scripts"
cp "${here}/notes.lua" "${HOME}/.config/ardour7/scripts/"
# Ardour ends a script after loading a session it closed, so making and loading are two runs.
for mode in make check; do
  output=$(LV2_PATH="${lv2_dir}:/usr/lib/lv2" timeout 120 ardour7-lua "${here}/session.lua" \
           "${work}/session" "${mode}" 2>&1)
  echo "${output}" | grep -E "^(OK|FAIL)"
  echo "${output}" | grep -q "^OK: exported" || { echo "${output}" >&2; exit 1; }
done
# The phrase of notes.lua: key, from, to (seconds); after the reload 24 semitones up.
"${wav_notes}" "${work}/session/export/phrase.wav" 69 0.1 0.6 76 0.8 1.3 || exit 1
"${wav_notes}" "${work}/session/export/phrase2.wav" 93 0.1 0.6 100 0.8 1.3 || exit 1
state=$(find "${work}/session/plugins" -name state.ttl | head -n 1)
if [ -z "${state}" ] || ! grep -q "poly-zorbel#state> \"\"\"V0ZUTA" "${state}"; then
  echo "the saved session holds no WFTL chunk of the plug-in (${state:-no state.ttl})" >&2
  exit 1
fi
echo "the session's plug-in state holds the WFTL chunk"
