// Writes a dense Standard MIDI File for render benchmarks: 60 s at 120 BPM of four-note chords,
// a fast 16th-note line and pitch bends, keeping around 16 voices busy with the default patch.
// Usage: dense_midi OUT.mid [SECONDS]
#include <glib.h>  // before smf.h, which includes glib inside extern "C"
#include <smf.h>

#include <cstdio>
#include <cstdlib>

namespace {

void add(smf_track_t* track, double seconds, int status, int data1, int data2) {
  smf_event_t* event = smf_event_new_from_bytes(status, data1, data2);
  smf_track_add_event_seconds(track, event, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dense_midi OUT.mid [SECONDS]\n");
    return 2;
  }
  const double length = argc > 2 ? std::atof(argv[2]) : 60.0;
  smf_t* smf = smf_new();
  smf_track_t* track = smf_track_new();
  smf_add_track(smf, track);
  const int chords[4][4] = {{45, 52, 57, 60}, {41, 48, 53, 57}, {36, 43, 48, 52}, {43, 50, 55, 59}};
  const double beat = 0.5;
  int bar = 0;
  for (double t = 0.0; t + 4 * beat <= length; t += 4 * beat, ++bar) {
    for (int key : chords[bar % 4]) {
      add(track, t, 0x90, key, 90);
      add(track, t + 3.9 * beat, 0x80, key, 40);
      add(track, t + 0.02, 0x90, key + 12, 70);  // a doubled chord an octave up
      add(track, t + 3.8 * beat, 0x80, key + 12, 40);
    }
    for (int step = 0; step < 16; ++step) {
      const int key = 72 + ((step * 5 + bar * 3) % 17);
      add(track, t + step * beat / 4, 0x90, key, 100);
      add(track, t + (step + 0.9) * beat / 4, 0x80, key, 60);
    }
    add(track, t + 2 * beat, 0xE0, 0, 80);
    add(track, t + 3 * beat, 0xE0, 0, 64);
  }
  if (smf_save(smf, argv[1]) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  smf_delete(smf);
  return 0;
}
