// Instruction-set forms: what the CPU runs and what ZORBEL_SIMD asks for.
#include "zorbel_engine/simd.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zorbel_engine {

// A CPU with avx512f but without avx512vl fails the first test and is offered Avx if it has that.
Simd simd_supported() noexcept {
  // The AVX-512 form also uses the VL extension's 32 registers for its four-lane values.
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") ? Simd::Avx512
         : __builtin_cpu_supports("avx")                                         ? Simd::Avx
                                                                                 : Simd::Plain;
}

const char* simd_name(Simd form) noexcept {
  switch (form) {
    case Simd::Avx512:
      return "avx512";
    case Simd::Avx:
      return "avx";
    default:
      return "plain";
  }
}

// The match is exact and case-sensitive, so "AVX" gives nullopt just as an unknown word does.
std::optional<Simd> parse_simd(std::string_view name) noexcept {
  for (Simd form : SIMD_FORMS) {
    if (name == simd_name(form)) return form;
  }
  return std::nullopt;
}

Simd simd_from_environment() noexcept {
  const Simd widest = simd_supported();
  const char* text = std::getenv("ZORBEL_SIMD");
  if (text == nullptr || *text == '\0') return widest;
  const std::optional<Simd> form = parse_simd(text);
  if (!form) {
    // The exchange lets just one caller print, even when several threads read a bad value at once.
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
      std::fprintf(stderr, "ZORBEL_SIMD=%s is not one of plain, avx, avx512; ignored\n", text);
    }
    return widest;
  }
  // The request can narrow the form but not widen it: avx512 on a machine that supports Avx gives
  // Avx. This relies on the enumerators being ordered from narrowest to widest.
  return std::min(*form, widest);
}

}  // namespace zorbel_engine
