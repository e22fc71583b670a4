// Reading Scala scales and keyboard mappings, and the key frequencies they give.
#include "zorbel/scala.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "weftline_model/message.hpp"

namespace zorbel::scala {
namespace {

using weftline_model::fill;
using weftline_model::Result;

// The lines of a text in order with their numbers, comments ("!" first) passed over.
class Lines {
 public:
  // Holds only a view, so the text must outlive this object and the lines it returns.
  explicit Lines(std::string_view text) : rest_(text) {}

  // The next line that is not a comment, without its line break; none at the end.
  std::optional<std::string_view> next() {
    // A final line break does not produce an extra empty line, but blank lines within the text are
    // returned as empty views, because a blank description is still a description.
    while (!rest_.empty()) {
      const std::size_t end = rest_.find('\n');
      std::string_view line = rest_.substr(0, end);
      // Without a further line break, the line just taken was the last one, so nothing is left.
      rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
      // Counts comment lines too, so the numbers in messages match what an editor shows.
      ++number_;
      // Lets files with Windows line ends through; the stray character would otherwise spoil the
      // last word.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Only a "!" in the very first column makes a comment.
      if (!line.empty() && line.front() == '!') continue;
      return line;
    }
    return std::nullopt;
  }
  // The number of the line `next` returned last, and of the line after the last one.
  std::size_t number() const { return number_; }
  // Meant for messages about text that ends too soon, after next has returned none: with three
  // lines read it gives 4.
  std::size_t end() const { return number_ + 1; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// The first whitespace-separated word of a line; what follows it is a comment.
std::string_view first_word(std::string_view line) {
  // A blank line gives an empty word, which the number readers below refuse. So "3/2 fifth" yields
  // "3/2".
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find_first_of(" \t"));
}

// The whole word has to be a number in range of Int: "12a" stops short of the end, and a value too
// large sets an error code. from_chars does not accept a leading "+", so that is removed first.
template <class Int>
std::optional<Int> whole(std::string_view word) {
  Int value{};
  const char* end = word.data() + word.size();
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  const auto [at, ec] = std::from_chars(word.data(), end, value);
  if (word.empty() || ec != std::errc{} || at != end) return std::nullopt;
  return value;
}

std::optional<double> decimal(std::string_view word) {
  double value = 0.0;
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  const char* end = word.data() + word.size();
  // The fixed format refuses exponents such as "1e3", and from_chars ignores the locale, so the
  // decimal sign is always a point. It does read "inf" and "nan", hence the isfinite test.
  const auto [at, ec] = std::from_chars(word.data(), end, value, std::chars_format::fixed);
  if (word.empty() || ec != std::errc{} || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A note of a scale in cents, or why the word is not one.
Result<double> note_cents(std::string_view word) {
  if (word.empty()) return weftline_model::error("expected a note (cents or a ratio), found nothing");
  double cents = 0.0;
  // The point alone decides how a note is read: "2.0" is 2 cents, while "2" is the ratio 2/1, or
  // 1200 cents.
  if (word.find('.') != std::string_view::npos) {
    const std::optional<double> value = decimal(word);
    if (!value) return weftline_model::error(fill("\"{}\" is not a number of cents", word));
    cents = *value;
  } else {
    const std::size_t slash = word.find('/');
    const std::optional<uint64_t> num = whole<uint64_t>(word.substr(0, slash));
    const std::optional<uint64_t> den =
        slash == std::string_view::npos ? std::optional<uint64_t>(1)
                                        : whole<uint64_t>(word.substr(slash + 1));
    if (!num || !den) return weftline_model::error(fill("\"{}\" is not a ratio", word));
    // Zero would give an infinite or undefined logarithm. Negative numbers have already failed,
    // since both parts are read as unsigned.
    if (*num == 0 || *den == 0) {
      return weftline_model::error(fill("the ratio \"{}\" must be above zero", word));
    }
    // Both parts become doubles before the division, which would otherwise drop the fraction: 3/2
    // gives about 701.955 cents.
    cents = 1200.0 * std::log2(static_cast<double>(*num) / static_cast<double>(*den));
  }
  // Negated so that a value that is not a number would be refused too.
  if (!(std::fabs(cents) <= MAX_CENTS)) {
    return weftline_model::error(fill("\"{}\" is further than {} cents from the 1/1", word,
                                      static_cast<int>(MAX_CENTS)));
  }
  return cents;
}

// Collects one message per malformed line; a text larger than any tuning is one at once.
class Problems {
 public:
  // The size is checked on construction, so the parsers ask any() straight away and return before
  // reading a line of an oversized text.
  Problems(std::string_view text, std::string_view file, std::string_view kind) : file_(file) {
    if (text.size() > MAX_FILE_BYTES) {
      add(1, fill("larger than {} bytes: not a {}", MAX_FILE_BYTES, kind));
    }
  }
  void add(std::size_t line, std::string_view reason) {
    // Puts a line break between messages and none after the last.
    if (!text_.empty()) text_ += '\n';
    text_ += fill("{}:{}: {}", file_, line, reason);
  }
  bool any() const { return !text_.empty(); }
  weftline_model::Error error() const { return weftline_model::error(text_); }

 private:
  // A view, so the file name must outlive this object.
  std::string_view file_;
  std::string text_;
};

// Rounds down where C++ rounds toward zero, which keys below the middle key need: -1 / 12 is 0,
// but the remainder is not zero and the signs differ, so the result is -1.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Cents of a scale degree of any octave: the period times the octave plus the note within it.
double degree_cents(const Scale& scale, int degree) {
  // The list starts with the first note above the 1/1 and ends with the period, so step 0 has no
  // entry and step k is at k - 1. In twelve equal steps, degree -1 is octave -1 and step 11: -1200
  // + 1100 = -100 cents. The scale must not be empty, or this divides by zero.
  const int n = static_cast<int>(scale.cents.size());
  const int octave = floor_div(degree, n);
  const int step = degree - octave * n;
  return octave * scale.cents.back() + (step == 0 ? 0.0 : scale.cents[step - 1]);
}

// The scale degree a key plays; none for a silent key.
std::optional<int> key_degree(const Scale& scale, const KeyboardMap& map, int key) {
  const int from_middle = key - map.middle_key;
  // A map of size 0 lays the scale out evenly, one degree per key from the middle key.
  if (map.size == 0) return from_middle;
  // The map repeats in both directions. With size 12 and middle key 60, key 59 is at -1, which is
  // repeat -1 and entry 11.
  const int repeat = floor_div(from_middle, map.size);
  const auto entry = static_cast<std::size_t>(from_middle - repeat * map.size);
  // Silent are both the keys marked "x" and those past the end of a mapping that was cut short.
  if (entry >= map.mapping.size() || !map.mapping[entry]) return std::nullopt;
  // A formal octave of 0 stands for the scale's own number of notes.
  const int octave = map.octave_degree == 0 ? static_cast<int>(scale.cents.size()) : map.octave_degree;
  return *map.mapping[entry] + repeat * octave;
}

}  // namespace

Result<Scale> parse_scale(std::string_view text, std::string_view file) {
  Problems problems(text, file, "scale");
  if (problems.any()) return problems.error();
  Lines lines(text);
  Scale scale;
  const std::optional<std::string_view> description = lines.next();
  // Read only if there was a description, so one test below covers a text that ends before either
  // line.
  const std::optional<std::string_view> count_line = description ? lines.next() : std::nullopt;
  if (!count_line) {
    problems.add(lines.end(), "expected a description line and the number of notes");
    return problems.error();
  }
  scale.description = std::string(*description);
  const std::optional<std::size_t> count = whole<std::size_t>(first_word(*count_line));
  if (!count || *count == 0 || *count > MAX_NOTES) {
    problems.add(lines.number(), fill("expected the number of notes (1 to {}), found \"{}\"",
                                      MAX_NOTES, first_word(*count_line)));
    return problems.error();
  }
  // Goes on after a malformed note so that one run reports them all. Lines after the announced
  // number of notes are not read.
  while (scale.cents.size() < *count) {
    const std::optional<std::string_view> line = lines.next();
    if (!line) {
      problems.add(lines.end(), fill("expected {} notes, found {}", *count, scale.cents.size()));
      break;
    }
    const Result<double> cents = note_cents(first_word(*line));
    if (!cents) problems.add(lines.number(), cents.error());
    // The 0.0 for a malformed note keeps the count in step with the lines; it does not reach the
    // caller, as any problem makes the result an error.
    scale.cents.push_back(cents ? *cents : 0.0);
  }
  if (problems.any()) return problems.error();
  return scale;
}

Result<KeyboardMap> parse_keyboard_map(std::string_view text, std::string_view file) {
  Problems problems(text, file, "keyboard mapping");
  if (problems.any()) return problems.error();
  Lines lines(text);
  KeyboardMap map;
  // Pairs a number's description and limits with its place in the map, so the loop below reads and
  // checks all five alike.
  struct Field {
    const char* what;
    int* value;
    int low, high;
  };
  // The order is that of the lines in the file and must not change.
  const Field fields[] = {
      {"the size of the map", &map.size, 0, MAX_DEGREE},
      {"the first key to retune", &map.first_key, 0, KEY_COUNT - 1},
      {"the last key to retune", &map.last_key, 0, KEY_COUNT - 1},
      {"the middle key (the 1/1)", &map.middle_key, 0, KEY_COUNT - 1},
      {"the reference key", &map.reference_key, 0, KEY_COUNT - 1},
  };
  // At the end of the text this records the problem and returns none, and the callers give up at
  // once. A blank line instead gives an empty word, which fails as a number.
  auto next_word = [&](const char* what) -> std::optional<std::string_view> {
    const std::optional<std::string_view> line = lines.next();
    if (!line) problems.add(lines.end(), fill("expected {}, found the end of the file", what));
    return line ? std::optional(first_word(*line)) : std::nullopt;
  };
  std::size_t last_key_line = 0;
  for (const Field& field : fields) {
    const std::optional<std::string_view> word = next_word(field.what);
    if (!word) return problems.error();
    // Remembered because the comparison of first and last key comes only after the reader has
    // moved on to later lines.
    if (field.value == &map.last_key) last_key_line = lines.number();
    const std::optional<int> value = whole<int>(*word);
    if (!value || *value < field.low || *value > field.high) {
      problems.add(lines.number(), fill("expected {} ({} to {}), found \"{}\"", field.what,
                                        field.low, field.high, *word));
    } else {
      *field.value = *value;
    }
  }
  if (map.first_key > map.last_key) {
    problems.add(last_key_line, fill("the first key to retune ({}) is above the last ({})",
                                     map.first_key, map.last_key));
  }
  const std::optional<std::string_view> hz = next_word("the reference frequency");
  if (!hz) return problems.error();
  const std::optional<double> frequency = decimal(*hz);
  if (!frequency || !(*frequency > 0.0) || *frequency > MAX_HZ) {
    problems.add(lines.number(), fill("expected the reference frequency in Hz, found \"{}\"", *hz));
  } else {
    map.reference_hz = *frequency;
  }
  const std::optional<std::string_view> octave = next_word("the formal octave's degree");
  if (!octave) return problems.error();
  const std::optional<int> degree = whole<int>(*octave);
  if (!degree || *degree < 0 || *degree > MAX_DEGREE) {
    problems.add(lines.number(),
                 fill("expected the formal octave's degree (0 to {}), found \"{}\"", MAX_DEGREE,
                      *octave));
  } else {
    map.octave_degree = *degree;
  }
  while (map.mapping.size() < static_cast<std::size_t>(map.size)) {
    const std::optional<std::string_view> line = lines.next();
    if (!line) break;  // the keys left are silent
    const std::string_view word = first_word(*line);
    const std::optional<int> entry = whole<int>(word);
    // Tested before the number, since "x" is not one and would otherwise be reported as malformed.
    if (word == "x" || word == "X") {
      map.mapping.emplace_back();
    } else if (!entry || *entry < -MAX_DEGREE || *entry > MAX_DEGREE) {
      // Nothing is added for a malformed entry, but the loop still ends because each round uses up
      // a line.
      problems.add(lines.number(), fill("expected a scale degree or \"x\", found \"{}\"", word));
    } else {
      map.mapping.emplace_back(*entry);
    }
  }
  if (problems.any()) return problems.error();
  return map;
}

// Anchors the scale by giving the reference key its frequency and placing the others by their
// distance in cents from it. The reference key may lie outside the retuned range; it then still
// sets the pitch of the keys within it.
Result<KeyFrequencies> key_frequencies(const Scale& scale, const KeyboardMap& map) {
  if (scale.cents.empty()) return weftline_model::error("the scale has no notes");
  const std::optional<int> reference = key_degree(scale, map, map.reference_key);
  if (!reference) {
    return weftline_model::error(
        fill("the reference key {} is silent in the keyboard mapping", map.reference_key));
  }
  const double reference_cents = degree_cents(scale, *reference);
  KeyFrequencies keys;
  for (int key = 0; key < KEY_COUNT; ++key) {
    if (key < map.first_key || key > map.last_key) {
      // Keys outside the range keep the standard equal temperament, with key 69 at 440 Hz: key 60
      // gives about 261.63 Hz.
      keys[key] = 440.0 * std::exp2((key - 69) / 12.0);
      continue;
    }
    const std::optional<int> degree = key_degree(scale, map, key);
    // A silent key keeps the value that KeyFrequencies starts with.
    if (!degree) continue;
    // A key 1200 cents above the reference gets twice its frequency, one 1200 below gets half.
    const double hz =
        map.reference_hz * std::exp2((degree_cents(scale, *degree) - reference_cents) / 1200.0);
    // Extreme degrees can push the power to infinity or down to 0; such a key is left like a
    // silent one.
    if (std::isfinite(hz) && hz > 0.0) keys[key] = hz;
  }
  return keys;
}

}  // namespace zorbel::scala
