#!/usr/bin/env bash
# The LV2 editor in a real LV2 host: jalv.gtk3 (Debian's) loads the built bundle on the JACK server
# named by JACK_DEFAULT_SERVER and the X display named by DISPLAY (scripts/with-jackd and
# scripts/with-xvfb), and embeds the editor: a window "PolyZorbel" of 842 x 448 inside jalv's,
# showing the faceplate (many colours, not a blank fill), with jalv still running.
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
  if [ -n "${jalv_pid}" ]; then kill "${jalv_pid}" 2>/dev/null; wait "${jalv_pid}" 2>/dev/null; fi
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
