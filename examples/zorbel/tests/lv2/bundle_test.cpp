// The built PolyZorbel.lv2 as LV2 hosts see it: lilv reads the plug-in, its ports from the
// parameter table and the factory presets in their banks; serdi parses every Turtle file; lv2ls
// and lv2info find and describe it with its editor.
#include <gtest/gtest.h>
#include <lv2/presets/presets.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "lv2_host.hpp"
#include "weftline_lv2/ports.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

using lv2_test::World;

// The command's standard output, and whether it exited with 0.
std::pair<bool, std::string> run(const std::string& command) {
  // Runs the command through the shell. Standard error is not captured, so callers that want a
  // tool's complaints in the output append 2>&1 themselves.
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {false, ""};
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The loop above has read to end of file, so the child is not cut off while writing. The result
  // is a wait status, not an exit code: a command killed by a signal fails WIFEXITED and counts as
  // failed, and one the shell cannot find exits with 127 and fails too.
  const int status = pclose(pipe);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, output};
}

std::string lv2_path() {
  // LV2_PATH lists directories that hold bundles, not the bundles themselves: /a/b.lv2 gives /a. A
  // trailing slash on the macro would give the bundle itself, so it must have none.
  return std::filesystem::path(POLYZORBEL_LV2_BUNDLE).parent_path().string();
}

TEST(Lv2Bundle, PortsFollowTheParameterTable) {
  World w;
  const LilvPlugin* plugin = w.plugin();
  ASSERT_NE(plugin, nullptr);
  const auto ports = weftline_lv2::control_ports(zorbel::PARAMS);
  // The control ports are the last ones: whatever comes before FIRST_CONTROL_PORT is not a
  // parameter, and everything from there on is one port per entry of control_ports.
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), weftline_lv2::FIRST_CONTROL_PORT + ports.size());
  std::size_t hidden = 0;
  for (const auto& spec : zorbel::PARAMS) hidden += spec.automatable ? 0 : 1;
  // At least one row must be hidden, or the sum below would hold without testing that such rows
  // are left out.
  EXPECT_GT(hidden, 0u);
  EXPECT_EQ(ports.size() + hidden, zorbel::PARAMS.size()) << "hidden rows have no port";

  // These nodes belong to w and are freed with it, so they are not freed here.
  LilvNode* input = w.uri(LV2_CORE__InputPort);
  LilvNode* control = w.uri(LV2_CORE__ControlPort);
  LilvNode* toggled = w.uri(LV2_CORE__toggled);
  LilvNode* enumeration = w.uri(LV2_CORE__enumeration);
  LilvNode* integer = w.uri(LV2_CORE__integer);
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // Port order can differ from row order because hidden rows are skipped; the row stored with
    // the port leads back to its parameter.
    const auto& spec = zorbel::PARAMS[ports[i].row];
    SCOPED_TRACE(std::string(spec.name));
    const LilvPort* port = lilv_plugin_get_port_by_index(
        plugin, weftline_lv2::FIRST_CONTROL_PORT + static_cast<uint32_t>(i));
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(lilv_port_is_a(plugin, port, input) && lilv_port_is_a(plugin, port, control));
    // The symbol node belongs to the port and is not freed, while the name below is a new node
    // that the caller frees.
    EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), ports[i].symbol);
    LilvNode* name = lilv_port_get_name(plugin, port);
    EXPECT_EQ(lilv_node_as_string(name), spec.name);
    lilv_node_free(name);
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    ASSERT_TRUE(def && min && max);
    // The floats are compared exactly, so the Turtle text must carry enough digits to read back as
    // the same value.
    EXPECT_EQ(lilv_node_as_float(def), spec.default_value);
    EXPECT_EQ(lilv_node_as_float(min), spec.min);
    EXPECT_EQ(lilv_node_as_float(max), spec.max);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    using Tag = weftline_model::ParamKind::Tag;
    EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), spec.kind.tag == Tag::Toggle);
    EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), spec.kind.tag == Tag::Choice);
    EXPECT_EQ(lilv_port_has_property(plugin, port, integer), spec.kind.is_discrete());
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    // lilv returns null for a port without scale points, which counts as zero labels here.
    EXPECT_EQ(points ? lilv_scale_points_size(points) : 0u,
              spec.kind.is_discrete() ? spec.labels().size() : 0u);
    lilv_scale_points_free(points);
  }
}

// Works by elimination: the table's names go into a map, and each preset read from the bundle
// removes its own entry. A preset that turns up twice fails its second lookup, and one the bundle
// lacks is left over at the end.
TEST(Lv2Bundle, EveryFactoryPresetInTheBankOfItsCategory) {
  World w;
  ASSERT_NE(w.plugin(), nullptr);
  LilvNodes* presets = lilv_plugin_get_related(w.plugin(), w.uri(LV2_PRESETS__Preset));
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(lilv_nodes_size(presets), zorbel::FACTORY_PRESETS.size());
  // The fixed number catches a change that alters the table and the bundle alike, which the
  // comparison above would let through.
  EXPECT_EQ(lilv_nodes_size(presets), 80u);
  std::map<std::string, std::string> category_of;  // name -> category
  for (const auto& preset : zorbel::FACTORY_PRESETS) {
    category_of[std::string(preset.name)] = preset.category;
  }
  LilvNode* label = w.uri(LILV_NS_RDFS "label");
  LilvNode* bank = w.uri(LV2_PRESETS__bank);
  LILV_FOREACH(nodes, i, presets) {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    // A preset's label and bank may sit in a file of their own that the manifest only points to,
    // and lilv reads that file only on request. Without this the lookups below could find nothing.
    lilv_world_load_resource(w.world(), preset);
    LilvNode* name = lilv_world_get(w.world(), preset, label, nullptr);
    LilvNode* in = lilv_world_get(w.world(), preset, bank, nullptr);
    ASSERT_TRUE(name && in) << lilv_node_as_uri(preset);
    // The bank is a resource, not a string, so the category name is one step further on, in the
    // bank's own label.
    LilvNode* bank_name = lilv_world_get(w.world(), in, label, nullptr);
    ASSERT_NE(bank_name, nullptr);
    const auto known = category_of.find(lilv_node_as_string(name));
    ASSERT_NE(known, category_of.end()) << lilv_node_as_string(name);
    EXPECT_EQ(lilv_node_as_string(bank_name), known->second);
    category_of.erase(known);
    lilv_node_free(name);
    lilv_node_free(in);
    lilv_node_free(bank_name);
  }
  EXPECT_TRUE(category_of.empty());
  lilv_nodes_free(presets);
}

TEST(Lv2Bundle, SerdiParsesEveryTurtleFile) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(POLYZORBEL_LV2_BUNDLE)) {
    if (entry.path().extension() != ".ttl") continue;
    ++files;
    // The path is quoted for the shell, and the parser's messages join the output so that a
    // failure can show them.
    const auto [ok, triples] =
        run(std::string(SERDI) + " -i turtle -o ntriples '" + entry.path().string() + "' 2>&1");
    EXPECT_TRUE(ok) << entry.path() << "\n" << triples.substr(0, 2000);
    // A file without statements also parses with success, so at least one triple with a web URI
    // has to come out.
    EXPECT_NE(triples.find("<http://"), std::string::npos) << entry.path();
  }
  // Without the count, a missing file or an empty directory would pass the loop unnoticed.
  EXPECT_EQ(files, 3);
}

TEST(Lv2Bundle, Lv2lsListsItAndLv2infoDescribesIt) {
  // The system's bundles too, as for any host: they name the plug-in classes.
  const std::string env = "LV2_PATH='" + lv2_path() + ":/usr/lib/lv2' ";
  const auto [listed, list] = run(env + LV2LS + " 2>&1");
  EXPECT_TRUE(listed);
  EXPECT_NE(list.find(zorbel::LV2_URI), std::string::npos) << list;

  const auto [described, info] = run(env + LV2INFO + " " + zorbel::LV2_URI + " 2>&1");
  EXPECT_TRUE(described) << info;
  EXPECT_NE(info.find("PolyZorbel"), std::string::npos);
  // The searched text includes lv2info's column spacing, so these strings must match its layout
  // exactly.
  EXPECT_NE(info.find("Class:             Instrument Plugin"), std::string::npos);
  EXPECT_NE(info.find("Symbol:      events"), std::string::npos) << info.substr(0, 4000);
  EXPECT_NE(info.find("Symbol:      low_pass"), std::string::npos);
  EXPECT_NE(info.find("http://lv2plug.in/ns/ext/state#interface"), std::string::npos);
  EXPECT_NE(info.find("Class:  http://lv2plug.in/ns/extensions/ui#X11UI"), std::string::npos)
      << "the editor";
  // Counts the names found instead of checking each one, so a failure reports how many are missing
  // rather than printing the long output for every preset.
  std::size_t presets = 0;
  for (const auto& preset : zorbel::FACTORY_PRESETS) {
    if (info.find(std::string(preset.name)) != std::string::npos) ++presets;
  }
  EXPECT_EQ(presets, zorbel::FACTORY_PRESETS.size());
}

}  // namespace
