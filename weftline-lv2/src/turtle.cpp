// The bundle's Turtle, written from the product's table.
#include "weftline_lv2/turtle.hpp"

#include <charconv>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "weftline_core/defect.hpp"
#include "weftline_lv2/instance.hpp"
#include "weftline_lv2/ports.hpp"
#include "weftline_lv2/ui.hpp"
#include "weftline_model/preset.hpp"
#include "weftline_shell/state.hpp"

namespace weftline_lv2 {
namespace {

// Builds the bundle's three Turtle documents as strings and keeps no state between calls. The
// manifest names the plug-in and each factory preset and points to the documents that describe
// them, the plug-in document lists ports and UI, and the presets document holds the values. They
// have to agree with each other, so URIs come from the same helpers, and port order and symbols
// come from control_ports. Text passes through literal and floats through number before they are
// joined in. Bad factory data ends in a defect call rather than in a document with gaps.
constexpr std::string_view PREFIXES =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A string literal with quotes, backslashes and line breaks escaped.
std::string literal(std::string_view text) {
  // Works byte by byte, so multi-byte UTF-8 characters pass through unchanged. The text a"b comes
  // out as "a\"b", with the enclosing quotes included.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// A float as a Turtle number that reads back to the same f32: the shortest round-trip form, with
// a decimal point or exponent so it is never taken for an integer where a decimal is expected.
std::string number(float value) {
  char buffer[32];
  // to_chars writes no terminating zero, so the string below is built from the pointer pair. 1.0f
  // first gives "1" and becomes "1.0", 0.5f stays "0.5", and a form such as "1e+10" is left alone
  // because of its exponent.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) weftline_core::defect("a float did not fit its buffer");
  std::string text(buffer, end);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string iri(std::string_view uri) { return "<" + std::string(uri) + ">"; }

std::string bank_uri(const weftline_shell::WeftlinePlugin& product, std::string_view category) {
  return std::string(product.lv2_uri) + "#bank-" + to_symbol(category);
}

// (lv2:minorVersion, lv2:microVersion) of "major.minor.micro".
std::pair<unsigned, unsigned> minor_micro(std::string_view version) {
  // Parts that are not reached keep their zero: "2.5" gives {5, 0}. The major number is parsed
  // only to get past it.
  unsigned parts[3] = {0, 0, 0};
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (unsigned& part : parts) {
    const auto [next, error] = std::from_chars(at, end, part);
    // Stops at the end of the text or at anything but a dot. The part just read is already stored
    // by then, so "1.4.2" still yields {4, 2}, although the third number ends the loop here.
    if (error != std::errc() || next == end || *next != '.') break;
    at = next + 1;
  }
  return {parts[1], parts[2]};
}

// Returns one port block without a closing separator, because only the caller knows whether a
// comma or the final full stop follows. In the same way, each optional property below starts with
// its own " ;" so that the block stays valid when none applies.
std::string control_port(const weftline_model::ParamSpec& spec, uint32_t index,
                         std::string_view symbol) {
  std::string out = "  [\n    a lv2:InputPort, lv2:ControlPort ;\n";
  out += "    lv2:index " + std::to_string(index) + " ;\n";
  out += "    lv2:symbol " + literal(symbol) + " ;\n";
  out += "    lv2:name " + literal(spec.name) + " ;\n";
  out += "    lv2:default " + number(spec.default_value) + " ;\n";
  out += "    lv2:minimum " + number(spec.min) + " ;\n";
  out += "    lv2:maximum " + number(spec.max);
  using Tag = weftline_model::ParamKind::Tag;
  if (spec.kind.tag == Tag::Toggle) {
    out += " ;\n    lv2:portProperty lv2:integer, lv2:toggled";
  } else if (spec.kind.tag == Tag::Choice) {
    out += " ;\n    lv2:portProperty lv2:integer, lv2:enumeration";
  }
  // Each label is tied to the value at its position above the minimum: with min 0 and three
  // labels, the points are 0.0, 1.0 and 2.0. The first one opens the scalePoint property and later
  // ones continue it after a comma. No labels means no property at all.
  if (spec.kind.is_discrete()) {
    const auto labels = spec.labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
      out += i == 0 ? " ;\n    lv2:scalePoint " : " ,\n      ";
      out += "[ rdfs:label " + literal(labels[i]) + " ; rdf:value " +
             number(spec.min + static_cast<float>(i)) + " ]";
    }
  }
  out += "\n  ]";
  return out;
}

// Pairs a factory entry with its values, one per row of the parameter table. The pointer refers
// into the product's own factory list, so the product has to outlive it.
struct ParsedPreset {
  const weftline_model::FactoryPreset* factory;
  std::vector<float> values;
};

std::vector<ParsedPreset> parsed_presets(const weftline_shell::WeftlinePlugin& product) {
  std::vector<ParsedPreset> presets;
  for (const auto& factory : product.info->factory) {
    auto preset = weftline_model::Preset::parse(factory.text);
    // The preset is dereferenced right after this check, so the code counts on defect not
    // returning.
    if (!preset) {
      weftline_core::defect("factory preset \"" + std::string(factory.name) +
                            "\" does not read: " + preset.error());
    }
    presets.push_back({&factory, preset->values_for(product.info->params)});
  }
  return presets;
}

}  // namespace

// Both the manifest and the presets document take the URI from here. If they differed, a host
// would follow a manifest entry and find no description under that name. The URI is built from
// symbols, so changing a preset's name or category can change it.
std::string preset_uri(const weftline_shell::WeftlinePlugin& product, std::string_view category,
                       std::string_view name) {
  return std::string(product.lv2_uri) + "#preset-" + to_symbol(category) + "-" + to_symbol(name);
}

std::string base64(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three bytes, each giving four characters: 4 bytes reserve (4 + 2)
  // / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Packs up to three bytes into the top of a 24-bit word and cuts it into four 6-bit digits.
    // For "fo" the word is 0x666F00, the digits are 25, 38 and 60, and the result is "Zm8=".
    // Missing bytes count as zero bits, and the digits that would hold nothing else become '='.
    uint32_t word = uint32_t{bytes[i]} << 16;
    if (n > 1) word |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) word |= bytes[i + 2];
    out += DIGITS[(word >> 18) & 63];
    out += DIGITS[(word >> 12) & 63];
    out += n > 1 ? DIGITS[(word >> 6) & 63] : '=';
    out += n > 2 ? DIGITS[word & 63] : '=';
  }
  return out;
}

std::string manifest_turtle(const weftline_shell::WeftlinePlugin& product,
                            std::string_view binary) {
  // Lists only what a host needs to find the plug-in and its presets; seeAlso sends it to the
  // fuller documents. The binary is written as a relative IRI when a bare file name is passed in.
  std::string out(PREFIXES);
  out += iri(product.lv2_uri) + "\n  a lv2:Plugin ;\n  lv2:binary " + iri(binary) +
         " ;\n  rdfs:seeAlso " + iri(PLUGIN_TURTLE) + " .\n";
  for (const auto& preset : product.info->factory) {
    out += "\n" + iri(preset_uri(product, preset.category, preset.name)) +
           "\n  a pset:Preset ;\n  lv2:appliesTo " + iri(product.lv2_uri) + " ;\n  rdfs:seeAlso " +
           iri(PRESETS_TURTLE) + " .\n";
  }
  return out;
}

// The whole plug-in is a single Turtle statement up to its last port, followed by a second one for
// the UI. The port indices written here are a contract with the code that connects ports and with
// the editor, which computes the same numbers.
std::string plugin_turtle(const weftline_shell::WeftlinePlugin& product, std::string_view binary) {
  const weftline_shell::ProductInfo& info = *product.info;
  const auto [minor, micro] = minor_micro(info.version);
  std::string out(PREFIXES);
  out += iri(product.lv2_uri) + "\n  a lv2:Plugin, lv2:InstrumentPlugin ;\n";
  out += "  doap:name " + literal(product.clap_name) + " ;\n";
  out += "  doap:maintainer [ foaf:name " + literal(info.vendor) + " ] ;\n";
  out += "  lv2:minorVersion " + std::to_string(minor) + " ;\n";
  out += "  lv2:microVersion " + std::to_string(micro) + " ;\n";
  out += "  lv2:requiredFeature urid:map ;\n";
  out += "  lv2:optionalFeature log:log, lv2:hardRTCapable ;\n";
  out += "  lv2:extensionData state:interface ;\n";
  out += "  ui:ui " + iri(ui_uri(product)) + " ;\n";
  out += "  lv2:port\n";
  out +=
      "  [\n    a lv2:InputPort, atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n"
      "    atom:supports midi:MidiEvent, time:Position ;\n    lv2:designation lv2:control ;\n"
      "    lv2:index " +
      std::to_string(EVENTS_PORT) +
      " ;\n    lv2:symbol \"events\" ;\n"
      "    lv2:name \"Events\"\n  ] ,\n";
  const std::vector<ControlPort> ports = control_ports(info.params);
  const std::pair<uint32_t, std::string_view> outputs[] = {{OUT_LEFT_PORT, "left"},
                                                           {OUT_RIGHT_PORT, "right"}};
  for (const auto& [index, side] : outputs) {
    out += "  [\n    a lv2:OutputPort, lv2:AudioPort ;\n    lv2:index " + std::to_string(index) +
           " ;\n    lv2:symbol \"out_" + std::string(side) + "\" ;\n    lv2:name \"Out " +
           (side == "left" ? "Left" : "Right") + "\"\n  ]";
    // The port list must end in exactly one full stop. It falls here only when no control port
    // follows; otherwise the loop below writes it after the last control port.
    out += index == OUT_RIGHT_PORT && ports.empty() ? " .\n" : " ,\n";
  }
  // The port index counts ports while the row picks the parameter, and hidden rows make the two
  // drift apart. With row 1 hidden, the second control port describes row 2.
  for (std::size_t i = 0; i < ports.size(); ++i) {
    out += control_port(info.params[ports[i].row], FIRST_CONTROL_PORT + static_cast<uint32_t>(i),
                        ports[i].symbol);
    out += i + 1 == ports.size() ? " .\n" : " ,\n";
  }
  out += "\n" + iri(ui_uri(product)) + "\n  a ui:X11UI ;\n  ui:binary " + iri(binary) + " ;\n";
  // The editor works directly on the plug-in's Instance, which is why instance access is required
  // and not optional. instantiate_ui gives up without it or without a parent window.
  out +=
      "  lv2:requiredFeature ui:idleInterface, ui:parent,\n"
      "    <http://lv2plug.in/ns/ext/instance-access> ;\n";
  out += "  lv2:optionalFeature ui:resize ;\n";
  out += "  lv2:extensionData ui:idleInterface, ui:resize .\n";
  return out;
}

std::string presets_turtle(const weftline_shell::WeftlinePlugin& product) {
  const weftline_shell::ParamTable table = product.info->params;
  const std::vector<ControlPort> ports = control_ports(table);
  const std::string state_key = iri(state_key_uri(product));
  std::string out(PREFIXES);
  std::set<std::string_view> banks;
  for (const auto& preset : product.info->factory) {
    // Several presets share a category, but its bank is described once, at the first preset that
    // names it. The set holds views into the factory list, not copies.
    if (!banks.insert(preset.category).second) continue;
    out += iri(bank_uri(product, preset.category)) + "\n  a pset:Bank ;\n  rdfs:label " +
           literal(preset.category) + " .\n\n";
  }
  std::set<std::string> uris;
  for (const ParsedPreset& preset : parsed_presets(product)) {
    const auto& factory = *preset.factory;
    const std::string uri = preset_uri(product, factory.category, factory.name);
    // Different names can reduce to one symbol, as "Ping Pong" and "Ping-Pong" both become
    // ping_pong. Sharing a URI would merge the two presets into one resource with doubled
    // properties, so this is refused.
    if (!uris.insert(uri).second) {
      weftline_core::defect("two factory presets share the LV2 URI " + uri);
    }
    out += iri(uri) + "\n  a pset:Preset ;\n  lv2:appliesTo " + iri(product.lv2_uri) + " ;\n";
    out += "  rdfs:label " + literal(factory.name) + " ;\n";
    out += "  pset:bank " + iri(bank_uri(product, factory.category)) + " ;\n";
    out += "  lv2:port\n";
    for (const ControlPort& port : ports) {
      // Values are looked up by table row, not by position in the port list. The symbol has to be
      // the one plugin_turtle gave the port, since that is how a host matches the two.
      out += "    [ lv2:symbol " + literal(port.symbol) + " ; pset:value " +
             number(preset.values[port.row]) + " ] ,\n";
    }
    // Takes off the comma and line break after the last entry, so that the " ;" added below can
    // carry on the statement.
    out.resize(out.size() - 2);
    const weftline::UiPairs pairs = {{"preset.name", std::string(factory.name)}};
    // The port list above covers only parameters that have a port. The state chunk is encoded from
    // the values of the whole table plus the preset's name, so rows without a port are handed over
    // too.
    const std::vector<uint8_t> chunk = weftline_shell::encode(
        table, preset.values, pairs, std::numeric_limits<float>::quiet_NaN());
    out += " ;\n  state:state [\n    " + state_key + " \"" + base64(chunk) +
           "\"^^xsd:base64Binary\n  ] .\n\n";
  }
  return out;
}

}  // namespace weftline_lv2
