// Encoding and decoding the state chunk.
#include "weftline_shell/state.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "weftline_core/utf8.hpp"
#include "weftline_host_native/zoom.hpp"
#include "weftline_model/message.hpp"

namespace weftline_shell {
namespace {

// Writes and reads the state as bytes: magic, version, record count, (id, value) records, zoom,
// then text pairs. encode writes STATE_VERSION, while decode also accepts older versions, taking
// the zoom from version 2 on and the pairs from version 3 on. Values are stored by id and turned
// back into table rows through ParamIds, so they still find their parameter after rows move.
// Reader keeps one running position, so fields must be read in the order encode writes them.
constexpr std::string_view MAGIC = "WFTL";

// Shifting fixes the byte order on every machine: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_f32(std::vector<uint8_t>& out, float v) { put_u32(out, std::bit_cast<uint32_t>(v)); }
void put_text(std::vector<uint8_t>& out, std::string_view text) {
  const std::string_view cut = cut_on_character(text, MAX_PAIR_TEXT);
  out.push_back(static_cast<uint8_t>(cut.size()));
  out.push_back(static_cast<uint8_t>(cut.size() >> 8));
  out.insert(out.end(), cut.begin(), cut.end());
}

// Reads little-endian fields; every read checks the remaining length.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::size_t left() const noexcept { return bytes_.size() - pos_; }
  // Does no check of its own: n must not exceed left(), or the subtraction in left() wraps to a
  // huge size.
  void skip(std::size_t n) noexcept { pos_ += n; }
  bool u16(uint16_t& v) noexcept {
    if (left() < 2) return false;
    v = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& v) noexcept {
    if (left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return true;
  }
  bool f32(float& v) noexcept {
    uint32_t bits = 0;
    if (!u32(bits)) return false;
    v = std::bit_cast<float>(bits);
    return true;
  }
  bool text(std::string& v) {
    uint16_t n = 0;
    if (!u16(n) || left() < n) return false;
    v = weftline_core::valid_utf8({reinterpret_cast<const char*>(bytes_.data() + pos_), n});
    // Moves by the stored length, not v.size(), since repair can lengthen the text: a lone FF byte
    // becomes the three bytes of U+FFFD.
    pos_ += n;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

bool is_continuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

}  // namespace

std::string DecodeError::message() const {
  switch (kind) {
    case Kind::BadMagic:
      return "not weftline state (bad magic)";
    case Kind::UnsupportedVersion:
      // Version 0 was never written: it is older than the first format, not newer than ours.
      if (version == 0) {
        return weftline_model::fill("state version 0 is unknown (this build reads versions 1 to {})",
                                    STATE_VERSION);
      }
      return weftline_model::fill("state version {} is newer than this build supports ({})", version,
                                  STATE_VERSION);
    case Kind::Truncated:
      break;
  }
  return "state is truncated";
}

std::string_view cut_on_character(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) return text;
  // text[end] is the first byte left out, so the cut is clean once that byte starts a character.
  // For 61 C3 A4 and limit 2 it is A4; one step back finds C3, leaving only 61.
  std::size_t end = limit;
  // A character is at most four bytes: look back at most three for its first byte.
  for (std::size_t back = 0; back < 3 && end > 0 && is_continuation(text[end]); ++back) --end;
  if (is_continuation(text[end])) end = limit;  // not UTF-8 here: cut at the byte limit
  return text.substr(0, end);
}

std::vector<uint8_t> encode(ParamTable table, std::span<const float> values,
                            const weftline::UiPairs& ui, float zoom) {
  std::vector<uint8_t> out;
  // 20 is magic, version, count, zoom and pair count at four bytes each; the texts come on top.
  out.reserve(20 + 8 * table.size());
  out.insert(out.end(), MAGIC.begin(), MAGIC.end());
  put_u32(out, STATE_VERSION);
  put_u32(out, static_cast<uint32_t>(table.size()));
  for (std::size_t row = 0; row < table.size(); ++row) {
    // A row without an id is still written, so the count stays equal to the table size; decode
    // skips it.
    put_u32(out, table[row].id().value_or(NO_ID));
    put_f32(out, row < values.size() ? values[row] : table[row].default_value);
  }
  // A NaN is stored as it is and decode then leaves the zoom unset, which save_chunk uses when
  // saving without the view.
  put_f32(out, zoom);
  put_u32(out, static_cast<uint32_t>(ui.size()));
  for (const auto& [key, value] : ui) {
    put_text(out, key);
    put_text(out, value);
  }
  return out;
}

std::variant<DecodedState, DecodeError> decode(std::span<const uint8_t> bytes, const ParamIds& ids) {
  using Kind = DecodeError::Kind;
  if (bytes.size() < 4 || std::memcmp(bytes.data(), MAGIC.data(), 4) != 0) {
    return DecodeError{Kind::BadMagic};
  }
  // Twelve bytes cover magic, version and count, so the results of the next two reads need no
  // check.
  if (bytes.size() < 12) return DecodeError{Kind::Truncated};
  Reader in(bytes);
  in.skip(4);
  uint32_t version = 0, count = 0;
  in.u32(version);
  if (version < 1 || version > STATE_VERSION) return DecodeError{Kind::UnsupportedVersion, version};
  in.u32(count);
  const uint64_t zoom_bytes = version >= 2 ? 4 : 0;
  // Guarantees the bytes for the record loop and the zoom, whose reads go unchecked. The product
  // must be 64-bit: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass.
  if (in.left() < uint64_t{count} * 8 + zoom_bytes) return DecodeError{Kind::Truncated};

  DecodedState state;
  state.values.reserve(std::min<std::size_t>(count, ids.size()));
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    float value = 0.0f;
    in.u32(id);
    in.f32(value);
    if (id == NO_ID) continue;
    if (const auto row = ids.index(id)) state.values.emplace_back(*row, value);
  }
  if (version >= 2) {
    float zoom = 0.0f;
    in.f32(zoom);
    if (std::isfinite(zoom)) state.zoom = weftline_host_native::nearest_zoom(zoom);
  }
  if (version >= 3) {
    uint32_t pairs = 0;
    if (!in.u32(pairs)) return DecodeError{Kind::Truncated};
    // The pair count is not checked ahead or used to reserve memory; a pair takes at least four
    // bytes, so too high a count soon ends as Truncated.
    for (uint32_t i = 0; i < pairs; ++i) {
      std::string key, value;
      if (!in.text(key) || !in.text(value)) return DecodeError{Kind::Truncated};
      state.ui.emplace_back(std::move(key), std::move(value));
    }
  }
  return state;
}

}  // namespace weftline_shell
