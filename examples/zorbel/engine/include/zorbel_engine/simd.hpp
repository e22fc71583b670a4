// The instruction-set forms the path banks are compiled in, and the environment variable
// ZORBEL_SIMD that benchmarks and tests use to choose one. Every form renders the same bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorbel_engine {

// Plain: SSE2, one bank per routine call. Avx: two banks side by side in 8-wide registers, FIR
// sums two rows per operation. Avx512 (AVX-512F and VL): up to four banks in 16-wide registers,
// FIR sums four rows per operation.
enum class Simd : uint8_t { Plain, Avx, Avx512 };

inline constexpr Simd SIMD_FORMS[] = {Simd::Plain, Simd::Avx, Simd::Avx512};

// The widest form this CPU runs.
Simd simd_supported() noexcept;

const char* simd_name(Simd form) noexcept;  // "plain", "avx", "avx512"
std::optional<Simd> parse_simd(std::string_view name) noexcept;

// The form ZORBEL_SIMD names, else the widest; never wider than the CPU runs. An unknown name
// is reported once on stderr and ignored.
Simd simd_from_environment() noexcept;

}  // namespace zorbel_engine
