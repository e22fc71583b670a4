#!/usr/bin/env bash
# Ardour 7 (Debian's ardour package, ardour7-lua headless) hosts the built LV2 bundle: session.lua
# makes a session with a MIDI track playing PolyZorbel, saves it with the plug-in's state and loads
# it back with a value set through Ardour. The saved state holds the plug-in's "WFTL" chunk. No
# audio engine runs (none is needed to build, save and load a session), so nothing is exported.
#   check.sh <LV2 folder holding PolyZorbel.lv2>
set -uo pipefail
lv2_dir=$(cd "${1:?usage: check.sh LV2_FOLDER}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ardour-session.XXXXXX")
trap 'rm -rf "${work}"' EXIT
export HOME="${work}/home"  # Ardour's own configuration stays in the scratch folder
mkdir -p "${HOME}"
# Ardour ends a script after loading a session it closed, so making and loading are two runs.
for mode in make check; do
  output=$(LV2_PATH="${lv2_dir}:/usr/lib/lv2" timeout 120 ardour7-lua "${here}/session.lua" \
           "${work}/session" "${mode}" 2>&1)
  echo "${output}" | grep -E "^(OK|FAIL)"
  echo "${output}" | grep -q "^OK:" || { echo "${output}" >&2; exit 1; }
done
state=$(find "${work}/session/plugins" -name state.ttl | head -n 1)
if [ -z "${state}" ] || ! grep -q "poly-zorbel#state> \"\"\"V0ZUTA" "${state}"; then
  echo "the saved session holds no WFTL chunk of the plug-in (${state:-no state.ttl})" >&2
  exit 1
fi
echo "the session's plug-in state holds the WFTL chunk"
