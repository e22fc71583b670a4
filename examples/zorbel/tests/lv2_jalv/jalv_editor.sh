#!/usr/bin/env bash
# The LV2 editor in a real LV2 host: jalv.gtk3 (Debian's) loads the built bundle on the JACK server
# named by JACK_DEFAULT_SERVER and the X display named by DISPLAY (scripts/with-jackd and
# scripts/with-xvfb), and embeds the editor: a window "PolyZorbel" of 842 x 448 inside jalv's,
# showing the faceplate (many colours, not a blank fill), with jalv still running. Then the Reso
# knob is dragged up with XTEST (xdotool) and jalv saves its state through its own Save dialog: the
# value jalv holds for the "reso" control port has moved off its default.
#   jalv_editor.sh <LV2 folder holding PolyZorbel.lv2>
set -uo pipefail
lv2_dir=$(cd "${1:?usage: jalv_editor.sh LV2_FOLDER}" && pwd)  # lilv takes absolute paths only
# The plug-in's URI as its manifest names it: the subject of "a lv2:Plugin".
uri=$(awk '/^  a lv2:Plugin/ { print prev; exit } { prev = $1 }' "${lv2_dir}/PolyZorbel.lv2/manifest.ttl" |
      tr -d '<>')
if [ -z "${uri}" ]; then
  echo "no plug-in in ${lv2_dir}/PolyZorbel.lv2/manifest.ttl" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/jalv-editor.XXXXXX")
jalv_pid=""
finish() {
  if [ -n "${jalv_pid}" ]; then
    # a dialog left open keeps jalv from ending on a plain kill
    kill "${jalv_pid}" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "${jalv_pid}" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "${jalv_pid}" 2>/dev/null
    wait "${jalv_pid}" 2>/dev/null
  fi
  rm -rf "${work}"
}
trap finish EXIT

LV2_PATH="${lv2_dir}:/usr/lib/lv2" jalv.gtk3 "${uri}" >"${work}/jalv.log" 2>&1 &
jalv_pid=$!

editor=""
for _ in $(seq 1 100); do
  sleep 0.1
  if ! kill -0 "${jalv_pid}" 2>/dev/null; then
    echo "jalv.gtk3 ended early:" >&2
    cat "${work}/jalv.log" >&2
    exit 1
  fi
  editor=$(xwininfo -root -tree 2>/dev/null | awk '/"PolyZorbel": \(\)/ { print $1, $4; exit }')
  [ -n "${editor}" ] && break
done
if [ -z "${editor}" ]; then
  echo "no editor window appeared in jalv.gtk3:" >&2
  xwininfo -root -tree >&2
  cat "${work}/jalv.log" >&2
  exit 1
fi
read -r id geometry <<<"${editor}"
case "${geometry}" in
  842x448+*) ;;
  *) echo "the editor is ${geometry}, not 842x448 at zoom 100 %" >&2; exit 1 ;;
esac

# Its pixels as the server has them: the faceplate has many colours, a blank window one.
sleep 0.5
colours=$(xwd -silent -id "${id}" | tail -c $((842 * 448 * 4)) | od -An -tx4 -v | tr -s ' ' '\n' |
          sort -u | wc -l)
if [ "${colours}" -lt 50 ]; then
  echo "the editor shows ${colours} colours: blank" >&2
  exit 1
fi
if grep -q "error:" "${work}/jalv.log"; then
  echo "the plug-in logged an error in jalv.gtk3:" >&2
  cat "${work}/jalv.log" >&2
  exit 1
fi
echo "jalv.gtk3 shows the editor ${id} at ${geometry} with ${colours} colours"

# The Reso knob's rectangle on the faceplate at zoom 100 % and its port.
knob_x=325 knob_y=204 knob_size=29 port=reso
default=$(awk -v sym="\"${port}\"" '$1 == "lv2:symbol" && $2 == sym { found = 1 }
                                     found && $1 == "lv2:default" { print $2 + 0; exit }' \
          "${lv2_dir}/PolyZorbel.lv2/plugin.ttl")
if [ -z "${default}" ]; then
  echo "no control port ${port} in plugin.ttl" >&2
  exit 1
fi
# The knob's pixels as the server has them, one row at a time out of the window's dump.
knob_pixels() {
  xwd -silent -id "${id}" | tail -c $((842 * 448 * 4)) >"${work}/window"
  for row in $(seq "${knob_y}" $((knob_y + knob_size - 1))); do
    dd if="${work}/window" bs=4 skip=$((row * 842 + knob_x)) count="${knob_size}" status=none
  done | md5sum
}
# Waits up to 20 s for a command to succeed.
wait_for() {
  for _ in $(seq 1 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
before=$(knob_pixels)
origin=$(xwininfo -id "${id}" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                                      END { print x, y }')
read -r left top <<<"${origin}"
xdotool mousemove $((left + knob_x + knob_size / 2)) $((top + knob_y + knob_size / 2)) mousedown 1
for _ in $(seq 1 12); do xdotool mousemove_relative -- 0 -5; sleep 0.02; done
xdotool mouseup 1
# The editor redraws the knob in the same tick that writes the port to jalv.
knob_moved() { [ "$(knob_pixels)" != "${before}" ]; }
if ! wait_for knob_moved; then
  echo "the Reso knob did not move under the drag" >&2
  exit 1
fi

# jalv's File > Save (Ctrl+S on its focused window), a new folder typed into the dialog: jalv
# writes every control port's value as it holds it into state.ttl.
top_window=$(xdotool search --name '^PolyZorbel$' | head -n 1)
xdotool windowfocus --sync "${top_window}" mousemove "${left}" $((top - 10)) key ctrl+s
dialog_open() { xwininfo -root -tree | grep -q '"Save State"'; }
if ! wait_for dialog_open; then
  echo "jalv.gtk3 opened no Save State dialog" >&2
  exit 1
fi
# Without a window manager nobody gives the dialog the keyboard: the test does.
dialog=$(xdotool search --name '^Save State$' | head -n 1)
xdotool windowfocus --sync "${dialog}"
sleep 0.5  # the dialog takes keys once it has drawn
xdotool type --delay 20 "${work}/state"
# The name field's completion pop-up may take the first Return: press it until jalv has saved.
state_written() { grep -q "lv2:symbol \"${port}\"" "${work}/state/state.ttl" 2>/dev/null; }
for _ in $(seq 1 10); do
  sleep 0.3
  xdotool key Return
  for _ in $(seq 1 20); do state_written && break 2; sleep 0.1; done
done
if ! wait_for state_written; then
  echo "jalv.gtk3 saved no state in ${work}/state" >&2
  cat "${work}/jalv.log" >&2
  exit 1
fi
value=$(awk -v sym="\"${port}\"" '$1 == "lv2:symbol" && $2 == sym { found = 1 }
                                   found && $1 == "pset:value" { print $2 + 0; exit }' \
        "${work}/state/state.ttl")
if ! awk -v v="${value}" -v d="${default}" 'BEGIN { exit !(v - d > 0.05) }'; then
  echo "jalv holds ${port} = ${value:-nothing}, not above its default ${default} after the drag" >&2
  exit 1
fi
echo "the drag moved jalv's control port ${port} from ${default} to ${value}"
