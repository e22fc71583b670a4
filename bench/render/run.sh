#!/usr/bin/env bash
# Renders 60 s of dense MIDI at 48 kHz through the built plug-in and prints the real-time factor.
# Usage: bench/render/run.sh [BUILD_DIR]   (default build/release; build the dense_midi, PolyZorbel
# and polyzorbel targets first)
set -euo pipefail
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "${out}"' EXIT
"${build}/bench/render/dense_midi" "${out}/dense.mid" 60
"${build}/bin/polyzorbel" --plugin "${build}/bin/PolyZorbel.clap" render --midi "${out}/dense.mid" \
  --rate 48000 --tail 1 -o "${out}/dense.wav"
