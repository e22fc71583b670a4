// Checks the notes of an exported WAV file: silence before the first, then each note audible at
// its key's equal-tempered pitch (A4 = 440 Hz).
//   zorbel_wav_notes FILE KEY FROM_S TO_S [KEY FROM_S TO_S ...]
// Exits 0 when every note holds, 1 with a line per failure otherwise.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "signal_measure.hpp"

namespace {

// Within a few cents: the synth's own tuning is exact, the measurement's error is well below this.
constexpr double MAX_ERROR_CENTS = 5.0;
// Audible: far above the export's dither, well below any note of the default sound.
constexpr double MIN_NOTE_DB = -40.0;
constexpr double MAX_SILENCE_DB = -60.0;
// The measured stretch leaves out the attack and the release of each note.
constexpr double SETTLE_S = 0.1;
constexpr double RELEASE_MARGIN_S = 0.05;

struct Note {
  int key = 0;
  double from_s = 0.0;
  double to_s = 0.0;
};

double key_hz(int key) { return 440.0 * std::exp2((key - 69) / 12.0); }

// The file's channels mixed to one.
bool read_mono(const char* path, std::vector<float>& mono, double& rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, sf_strerror(nullptr));
    return false;
  }
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
  const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
  sf_close(file);
  mono.assign(static_cast<std::size_t>(read), 0.0f);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    for (int c = 0; c < info.channels; ++c) mono[i] += frames[i * info.channels + c] / info.channels;
  }
  rate = info.samplerate;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: zorbel_wav_notes FILE KEY FROM_S TO_S [KEY FROM_S TO_S ...]\n");
    return 2;
  }
  std::vector<Note> notes;
  for (int i = 2; i < argc; i += 3) {
    notes.push_back({std::atoi(argv[i]), std::atof(argv[i + 1]), std::atof(argv[i + 2])});
  }
  std::vector<float> x;
  double rate = 0.0;
  if (!read_mono(argv[1], x, rate)) return 1;
  const auto frame = [&](double s) { return static_cast<std::size_t>(s * rate); };
  std::printf("%s: %zu frames at %.0f Hz\n", argv[1], x.size(), rate);

  int failures = 0;
  if (frame(notes.front().from_s) > 0) {
    const double before_db = signal_measure::level_db(x, 0, frame(notes.front().from_s));
    std::printf("before the first note: %.1f dBFS\n", before_db);
    if (before_db > MAX_SILENCE_DB) {
      std::printf("FAIL: sound before the first note\n");
      ++failures;
    }
  }
  for (const Note& note : notes) {
    const std::size_t from = frame(note.from_s + SETTLE_S);
    const std::size_t to = frame(note.to_s - RELEASE_MARGIN_S);
    if (to > x.size() || to <= from) {
      std::printf("FAIL: key %d at %.2f .. %.2f s lies outside the file\n", note.key, note.from_s,
                  note.to_s);
      ++failures;
      continue;
    }
    const double db = signal_measure::level_db(x, from, to);
    const double hz = signal_measure::pitch_hz(x, rate, from, to);
    const double cents = hz > 0.0 ? 1200.0 * std::log2(hz / key_hz(note.key)) : 1e9;
    std::printf("key %d at %.2f s: %.1f dBFS, %.2f Hz (%.2f expected, %+.2f cents)\n", note.key,
                note.from_s, db, hz, key_hz(note.key), cents);
    if (db < MIN_NOTE_DB) {
      std::printf("FAIL: key %d is not audible\n", note.key);
      ++failures;
    }
    if (std::fabs(cents) > MAX_ERROR_CENTS) {
      std::printf("FAIL: key %d is out of tune\n", note.key);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
