// The factory preset list: which seed each preset came from, and how its text is made.
#include "zorbel/factory.hpp"

#include <cassert>

#include "weftline_presets/random.hpp"
#include "zorbel/flavours.hpp"
#include "zorbel/params.hpp"

namespace zorbel {

// Rebuilds the text of a factory preset from a short seed and a few fixed values. factory_text
// seeds a generator, lets random_sound fill a patch, overwrites the gain and any values listed for
// that name, then has patch_preset turn the patch into a preset, which gets its fixed name and
// author before it is written out. The tables are constant and each call makes its own generator,
// so one call does not affect another. Changing a recipe or a parameter default can therefore
// change the text made from the same seed.
const std::array<FactorySeed, FACTORY_COUNT> FACTORY_SEEDS = {{
    {"Bass", "Eerie Muffin", "WBZ9G", 0.959f},     {"Bass", "Estival Padlock", "RJ7FD", 1.158f},
    {"Bass", "Faded Bun", "R7XV4", 1.244f},        {"Bass", "Feral Griddle", "MPCG1", 1.376f},
    {"Bass", "Fervid Doughnut", "M1PRX", 1.124f},  {"Bass", "Furtive Custard", "6NEMV", 1.454f},
    {"Bass", "Perky Noodle", "M3CGH", 1.764f},     {"Bass", "Rocky Gate", "13REQ", 1.63f},
    {"Bass", "Steamy Paperclip", "Q2NWH", 1.111f}, {"Bass", "Uppity Stool", "C5K8C", 0.55f},
    {"Brass", "Blissful Puddle", "2E7DS", 0.565f}, {"Brass", "Calm Mirror", "9G68A", 0.595f},
    {"Brass", "Civil Toast", "1GZG4", 0.547f},     {"Brass", "Dendritic Mattress", "KBYV5", 0.631f},
    {"Brass", "Dour Spoon", "T65QD", 0.563f},      {"Brass", "Fabled Eggcup", "VAVKQ", 0.405f},
    {"Brass", "Frugal Fridge", "9V67X", 0.459f},   {"Brass", "Handy Windmill", "Z3VW7", 0.467f},
    {"Brass", "Magic Pebble", "EAK9G", 0.657f},    {"Brass", "Olive Pear", "APB26", 0.626f},
    {"FX", "Alert Plughole", "2S7FD", 1.234f},     {"FX", "Dotty Grater", "RYXA1", 1.773f},
    {"FX", "Flat Boot", "CKKK1", 1.074f},          {"FX", "Giddy Bean", "EFM5G", 0.35f},
    {"FX", "Kindly Sandwich", "6RG20", 0.365f},    {"FX", "Late Mirror", "S16QK", 0.315f},
    {"FX", "Lucky Teacake", "1CEVF", 1.188f},      {"FX", "Merry Crumble", "ASNKT", 1.924f},
    {"FX", "Peckish Stamp", "ACK6P", 0.231f},      {"FX", "Tumid Seesaw", "A95DA", 0.354f},
    {"Keys", "Cheery Potato", "78SM8", 0.668f},    {"Keys", "Curly Bathmat", "7B68E", 0.355f},
    {"Keys", "Liminal Walnut", "XC9ND", 0.508f},   {"Keys", "Mellow Porridge", "0BBS2", 0.457f},
    {"Keys", "Murine Lightbulb", "F09FT", 0.773f}, {"Keys", "Novel Mop", "CQ0BV", 0.497f},
    {"Keys", "Spicy Bottle", "9KC2N", 0.323f},     {"Keys", "Spiky Doughnut", "RJS6C", 0.246f},
    {"Keys", "Spindly Sieve", "65SK6", 0.519f},    {"Keys", "Terrene Sardine", "3GKS9", 0.342f},
    {"Lead", "Chewy Parsnip", "NYMZG", 0.362f},    {"Lead", "Dazed Colander", "SGNHB", 0.178f},
    {"Lead", "Dusky Teaspoon", "Z9WAN", 0.726f},   {"Lead", "Fustian Gherkin", "Z16RY", 0.552f},
    {"Lead", "Musky Umbrella", "1X90X", 0.362f},   {"Lead", "Quaint Bowl", "V7H2D", 0.746f},
    {"Lead", "Sharp Jug", "RZ6AQ", 0.297f},        {"Lead", "Slow Button", "BG0F5", 0.289f},
    {"Lead", "Swift Dumpling", "WRVMW", 0.752f},   {"Lead", "Wiry Kipper", "7K1A8", 0.293f},
    {"Pad", "Amiable Doughnut", "75D7N", 0.639f},  {"Pad", "Fuzzy Pear", "BXESF", 0.279f},
    {"Pad", "Keen Cabbage", "DK1BQ", 0.337f},      {"Pad", "Lanky Saucer", "WBE5K", 0.367f},
    {"Pad", "Ribald Bean", "T92Y5", 0.374f},       {"Pad", "Rotund Ladder", "4MNDX", 0.186f},
    {"Pad", "Scratchy Slipper", "DAVRH", 0.191f},  {"Pad", "Smug Napkin", "4BC0X", 0.207f},
    {"Pad", "Snug Marrow", "Y25E3", 0.506f},       {"Pad", "Sugary Teatowel", "9JNBP", 0.274f},
    {"Pluck", "Algid Mirror", "ZQW5Z", 0.694f},    {"Pluck", "Austere Bookcase", "FQ35Y", 1.664f},
    {"Pluck", "Brash Funnel", "HC3X5", 0.626f},    {"Pluck", "Brittle Spatula", "8WG3C", 0.956f},
    {"Pluck", "Dizzy Hat", "CTFXZ", 0.387f},       {"Pluck", "Fragile Cabbage", "4VRJ3", 0.791f},
    {"Pluck", "Frosty Envelope", "CXTW6", 1.535f}, {"Pluck", "Labile Toast", "SGS1E", 0.569f},
    {"Pluck", "Level Bobbin", "VNAY0", 0.598f},    {"Pluck", "Sporty Eggcup", "4PM4F", 0.549f},
    {"Poly", "Dulcet Teacup", "HB8YR", 0.461f},    {"Poly", "Fluvial Eraser", "XPDK5", 0.331f},
    {"Poly", "Gentle Handbag", "35ZQJ", 0.206f},   {"Poly", "Lush Handbag", "8FTM9", 0.346f},
    {"Poly", "Risky Skillet", "K269M", 0.246f},    {"Poly", "Rosy Spanner", "QPSEY", 0.348f},
    {"Poly", "Spumous Parsnip", "8SKX1", 0.31f},   {"Poly", "Steady Glove", "2058B", 0.276f},
    {"Poly", "Trim Pillow", "WWYB3", 0.336f},      {"Poly", "Wan Cardigan", "RQA6N", 0.328f},
}};

// Values that replace generated ones, matched on the preset's name alone. Renaming a preset in
// FACTORY_SEEDS but not here leaves the generated value in place without an error. The row is a
// zero-based index into the patch's values.
const std::array<FactoryValue, 8> FACTORY_VALUES = {{
    {"Curly Bathmat", row::DECAY, 0.56642604f},
    {"Mellow Porridge", row::DECAY, 0.4090777f},
    {"Spicy Bottle", row::DECAY, 0.56112653f},
    {"Spindly Sieve", row::DECAY, 0.54630476f},
    {"Spiky Doughnut", row::REVERB_DECAY, 0.77087355f},
    {"Dazed Colander", row::REVERB_DECAY, 0.8452018f},
    {"Dusky Teaspoon", row::REVERB_DECAY, 0.65071344f},
    {"Wiry Kipper", row::REVERB_DECAY, 0.47231302f},
}};

// Takes name and category from the patch and keeps the seed in the comment: a Keys patch gets
// "Random Keys, seed " and then the seed text. The name may be replaced afterwards, as
// factory_text does.
weftline_model::Preset patch_preset(const weftline_presets::RandomPatch& patch,
                                    weftline_presets::Seed seed) {
  weftline_model::Preset preset;
  preset.name = patch.name;
  preset.category = patch.category;
  preset.comment = "Random " + patch.category + ", seed " + seed.text();
  // The second bound allows a patch with fewer values than PARAM_COUNT; its absent rows are not
  // listed.
  for (uint32_t r = 0; r < PARAM_COUNT && r < patch.values.size(); ++r) {
    // The comparison is exact, so a value one float step from its default is still stored. Ids
    // count from 1 and rows from 0: row 0 is stored under id 1.
    if (patch.values[r] != PARAMS[r].default_value) preset.values.push_back({r + 1, patch.values[r]});
  }
  return preset;
}

std::string factory_text(const FactorySeed& entry) {
  // Parsing gives an optional that is dereferenced to make the generator, so entry.seed has to be
  // valid seed text.
  const auto seed = weftline_presets::Seed::parse(entry.seed);
  assert(seed.has_value());
  weftline_presets::Rng state(seed->rng());

  // Generated over the defaults, so the patch keeps the default output level until set below.
  weftline_presets::RandomPatch patch = random_sound(state, param_defaults());
  // Written after generation, so it uses no draw. A gain equal to the row's default is left out
  // again by patch_preset.
  patch.values[row::GAIN] = entry.gain;
  // There is no early exit, so one preset can have several rows replaced.
  for (const FactoryValue& v : FACTORY_VALUES) {
    if (v.name == entry.name) patch.values[v.row] = v.value;
  }

  weftline_model::Preset preset = patch_preset(patch, *seed);
  // Replaces only the generated name; the category stays the one random_sound picked from the
  // seed.
  preset.name = entry.name;
  preset.author = std::string(FACTORY_AUTHOR);
  return preset.to_text(PARAMS);
}

}  // namespace zorbel
