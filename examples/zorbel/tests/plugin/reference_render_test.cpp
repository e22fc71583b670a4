// The demo phrase and four factory presets rendered by the polyzorbel command stay within
// -120 dBFS of the renders kept in tests/plugin/reference/ (every 64th stereo frame as raw
// little-endian f32): faster engine forms may round differently in the last bits, never audibly.
// ZORBEL_WRITE_REFERENCE=DIR writes fresh references into DIR instead of comparing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int STRIDE = 64;           // frames between kept frames
constexpr double LIMIT = 1e-6;       // -120 dBFS
constexpr const char* TAIL = "0.5";  // seconds after the last note

struct Case {
  const char* name;    // reference file stem
  const char* preset;  // factory preset, or nullptr for the default sound
};

constexpr Case CASES[] = {{"demo", nullptr},
                          {"bass", "Eerie Muffin"},
                          {"keys", "Mellow Porridge"},
                          {"brass", "Calm Mirror"},
                          {"lead", "Dusky Teaspoon"}};

// The f32 samples of a WAV file's data chunk (interleaved), or empty when it has none.
std::vector<float> wav_samples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      std::vector<float> samples(std::min<size_t>(size, bytes.size() - at - 8) / sizeof(float));
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * sizeof(float));
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

std::vector<float> every_stride(const std::vector<float>& stereo) {
  std::vector<float> kept;
  for (size_t frame = 0; 2 * frame + 1 < stereo.size(); frame += STRIDE) {
    kept.push_back(stereo[2 * frame]);
    kept.push_back(stereo[2 * frame + 1]);
  }
  return kept;
}

class ReferenceRender : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceRender, StaysWithinMinus120DbOfTheKeptRender) {
  const Case& c = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("polyzorbel-reference-" + std::to_string(::getpid()) + "-" + c.name);
  fs::create_directories(dir);
  const fs::path wav = dir / "render.wav";
  std::string command = std::string("'") + POLYZORBEL_TOOL + "' --plugin '" + POLYZORBEL_CLAP +
                        "' render --tail " + TAIL + " -o '" + wav.string() + "'";
  if (c.preset != nullptr) command += std::string(" --preset '") + c.preset + "'";
  command += " >/dev/null 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const std::vector<float> kept = every_stride(wav_samples(wav));
  fs::remove_all(dir);
  ASSERT_GT(kept.size(), 1000u);

  if (const char* out = std::getenv("ZORBEL_WRITE_REFERENCE")) {
    std::ofstream(fs::path(out) / (std::string(c.name) + ".f32"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kept.data()),
               static_cast<std::streamsize>(kept.size() * sizeof(float)));
    GTEST_SKIP() << "wrote " << c.name << ".f32";
  }
  std::ifstream in(fs::path(ZORBEL_REFERENCE_DIR) / (std::string(c.name) + ".f32"),
                   std::ios::binary);
  ASSERT_TRUE(in) << "no reference render for " << c.name;
  std::vector<float> reference(kept.size() + 1);
  in.read(reinterpret_cast<char*>(reference.data()),
          static_cast<std::streamsize>(reference.size() * sizeof(float)));
  ASSERT_EQ(static_cast<size_t>(in.gcount()), kept.size() * sizeof(float)) << "length changed";
  reference.pop_back();

  double worst = 0.0, peak = 0.0;
  size_t worst_at = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    const double d = std::fabs(static_cast<double>(kept[i]) - reference[i]);
    if (d > worst) worst = d, worst_at = i;
    peak = std::fmax(peak, std::fabs(reference[i]));
  }
  EXPECT_GT(peak, 0.01) << "the reference is silent";
  EXPECT_LT(worst, LIMIT) << c.name << ": " << 20.0 * std::log10(worst) << " dBFS at frame "
                          << worst_at / 2 * STRIDE;
}

INSTANTIATE_TEST_SUITE_P(DemoAndPresets, ReferenceRender, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
