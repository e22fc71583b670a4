#!/usr/bin/env bash
# Real-time factors of the built plug-in: 1, 4 and 16 held keys with and without effects (and 16
# with a moving tuning expression on every note) for every SIMD form the CPU runs (48 kHz,
# 512-frame blocks), then 60 s of dense MIDI through polyzorbel.
# Usage: bench/render/run.sh [BUILD_DIR] [FORMS...]   (default build/release and avx512 avx plain;
# build the bench_render_held, bench_render_held_lv2, dense_midi, PolyZorbel, PolyZorbel_lv2 and
# polyzorbel targets first)
set -euo pipefail
build=${1:-build/release}
shift || true
forms=("$@")
[ ${#forms[@]} -gt 0 ] || forms=(avx512 avx plain)
# The median real-time factor of each case, one line each.
summary() {
  awk '/_median/ { split($1, a, "[/:]"); for (i = 1; i <= NF; ++i) if ($i ~ /^x_realtime=/) x = $i;
                   sub("x_realtime=", "", x); sub("/s", "", x);
                   t = a[7] == "" ? "" : "  tuning " a[7]; printf "  voices %2s  fx %s%s  %sx real time\n", a[3], a[5], t, x }'
}
for form in "${forms[@]}"; do
  echo "== ZORBEL_SIMD=${form}"
  ZORBEL_SIMD=${form} "${build}/bench/render/bench_render_held" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | summary
done
# The LV2 shell around the same engine, in the widest form: within a few per cent of the CLAP line.
echo "== LV2, ZORBEL_SIMD=${forms[0]}"
ZORBEL_SIMD=${forms[0]} "${build}/bench/render/bench_render_held_lv2" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null | summary
out=$(mktemp -d)
trap 'rm -rf "${out}"' EXIT
"${build}/bench/render/dense_midi" "${out}/dense.mid" 60
"${build}/bin/polyzorbel" --plugin "${build}/bin/PolyZorbel.clap" render --midi "${out}/dense.mid" \
  --rate 48000 --tail 1 -o "${out}/dense.wav"
