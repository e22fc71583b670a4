// The pieces of the bundle's Turtle that hosts rely on: port symbols (valid, unique, stable per
// row), base64 for the presets' state, and the port layout hidden rows stay out of.
#include "weftline_lv2/turtle.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "weftline_lv2/ports.hpp"

namespace {

using weftline_model::ParamSpec;

// Pins down the strings and port order that a host's saved sessions and presets depend on. The
// cases cover turning names into symbols, telling rows with equal names apart, leaving hidden rows
// without a port, and base64 with its padding. Each works on small tables built in place.
TEST(PortSymbols, NamesBecomeLv2Symbols) {
  const struct {
    const char* name;
    const char* symbol;
  } cases[] = {
      {"Cutoff", "cutoff"},
      {"High Pass", "high_pass"},
      {"VCO 2", "vco_2"},
      {"Delay Ping-Pong", "delay_ping_pong"},
      {"  Env -> Amp  ", "env_amp"},
      {"32'", "p_32"},
      {"", "p_"},
      {"\xc3\x9cn\xc3\xaf"
       "code",
       "n_code"},
  };
  for (const auto& c : cases) EXPECT_EQ(weftline_lv2::to_symbol(c.name), c.symbol) << c.name;
}

// Only the repeated name gets its id appended; "Level" keeps its plain symbol. The hidden row
// still has a symbol, but no port.
TEST(PortSymbols, RowsSharingANameAreToldApartByTheirIds) {
  const std::array<ParamSpec, 4> table = {
      ParamSpec::continuous("Level", 0.0f, 1.0f, 0.5f).id(1),
      ParamSpec::continuous("Amount", 0.0f, 1.0f, 0.5f).id(20),
      ParamSpec::continuous("Amount", 0.0f, 1.0f, 0.5f).id(21),
      ParamSpec::toggle("Hidden", 0.0f).hidden().id(30),
  };
  const auto symbols = weftline_lv2::port_symbols(table);
  EXPECT_EQ(symbols, (std::vector<std::string>{"level", "amount_20", "amount_21", "hidden"}));

  const auto ports = weftline_lv2::control_ports(table);
  // Has to be an assertion that stops the test, since ports[2] is read below.
  ASSERT_EQ(ports.size(), 3u) << "the hidden row has no port";
  EXPECT_EQ(ports[0].row, 0u);
  EXPECT_EQ(ports[2].row, 2u);
  EXPECT_EQ(ports[2].symbol, "amount_21");
}

TEST(Base64, MatchesTheStandardVectors) {
  const struct {
    // A std::string can hold the zero byte of the last case, whose length is given explicitly
    // because a plain C string would end there. Its bytes FF 00 FE split into the digits 63, 48, 3
    // and 62, which reach both ends of the alphabet's last characters.
    std::string plain, coded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xff\x00\xfe", 3), "/wD+"}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes(c.plain.begin(), c.plain.end());
    EXPECT_EQ(weftline_lv2::base64(bytes), c.coded) << c.plain;
  }
}

}  // namespace
