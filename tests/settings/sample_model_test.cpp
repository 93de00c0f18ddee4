// The sample model in examples/VX100/inf: its settings file reads back to the
// intended table, its function list names every item, and its three paper
// files agree with each other and with the PageSize items.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "vxfiletool.h"

namespace {

const std::string kModelDir = PWG_SAMPLE_INF_DIR;

std::vector<std::string> Lines(const std::string& name) {
  std::ifstream in(kModelDir + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "name: n n ..." entries of a paper file, by name without the colon.
std::map<std::string, std::vector<int>> Entries(const std::vector<std::string>& lines) {
  std::map<std::string, std::vector<int>> entries;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    EXPECT_EQ(name.back(), ':') << line;
    name.pop_back();
    EXPECT_EQ(entries.count(name), 0u) << "twice: " << name;
    for (int n; words >> n;) entries[name].push_back(n);
    EXPECT_TRUE(words.eof()) << line;
  }
  return entries;
}

std::set<std::string> PageSizeValues() {
  const Param& size = GetProgramRcInfo()->pParams[kParamPageSize];
  return std::set<std::string>(size.ppszItemValue, size.ppszItemValue + size.nItemCount);
}

using SampleModel = TableTest;

TEST_F(SampleModel, SettingsFileIsTheToolsOutputForA4) {
  std::string path = kModelDir + "/vxVX100rc";
  ASSERT_EQ(ReadRcFile(path.c_str(), m_pTable), 0);
  EXPECT_STREQ(m_pTable->szPrinterName, "VX100");
  EXPECT_STREQ(GetSettingValue("PageSize"), "A4");

  // 23 lines: the section, then every parameter in table order with the
  // defaults (PageSize aside), exactly as the settings tool writes them.
  std::vector<std::string> expected = {"[VX100]"};
  ResetRcInfo(m_pTable);
  for (int i = 0; i < kParamCount; ++i) {
    const Param& p = param(i);
    std::string value = IsNumericParam(i)     ? std::to_string(p.nValue)
                        : i == kParamPageSize ? "A4"
                                              : p.ppszItemValue[p.nIndex];
    expected.push_back(std::string(p.pszName) + "=" + value);
  }
  EXPECT_EQ(Lines("vxVX100rc"), expected);
}

TEST_F(SampleModel, FunctionListEnablesEveryItemAndGivesRanges) {
  std::map<std::string, std::string> lines;
  bool inSection = false;
  for (const std::string& line : Lines("vxVX100func")) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inSection = line == "[SelectionItem]";
      continue;
    }
    ASSERT_TRUE(inSection) << line;
    size_t equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << line;
    lines[line.substr(0, equals)] = line.substr(equals + 1);
  }
  for (int i = 0; i < kParamCount; ++i) {
    const Param& p = param(i);
    SCOPED_TRACE(p.pszName);
    int type = GetParamType(i, m_pTable);
    if (type == kTypeNumeric) {
      std::string range = i == kParamCopies ? "{\"1~999\"}" : "{\"-50~50\"}";
      EXPECT_EQ(lines[p.pszName], range);
    } else if (type == kTypeList) {
      std::string list = lines[p.pszName];
      ASSERT_GE(list.size(), 2u);
      ASSERT_EQ(list.front(), '{');
      ASSERT_EQ(list.back(), '}');
      std::set<std::string> named;
      std::istringstream entries(list.substr(1, list.size() - 2));
      for (std::string entry; std::getline(entries, entry, ',');) named.insert(entry);
      EXPECT_EQ(named, std::set<std::string>(p.ppszItemValue, p.ppszItemValue + p.nItemCount));
    } else {
      EXPECT_EQ(lines.count(p.pszName), 0u);  // the function list leaves these alone
    }
  }
}

TEST(SampleModelPaper, EveryPageSizeHasConsistentEntries) {
  std::vector<std::string> info = Lines("paperinfij2");
  ASSERT_FALSE(info.empty());
  std::istringstream header(info.front());
  std::vector<std::string> words;
  for (std::string word; header >> word;) words.push_back(word);
  EXPECT_EQ(words.size(), 4u);
  info.erase(info.begin());

  auto pixels = Entries(info);
  auto dimensions = Entries(Lines("PaperDimension"));
  auto areas = Entries(Lines("ImagingArea"));
  std::set<std::string> values = PageSizeValues();
  ASSERT_EQ(values.size(), 42u);  // 43 items, two of them share "Postcard"
  EXPECT_EQ(pixels.size(), values.size());
  EXPECT_EQ(dimensions.size(), values.size());
  EXPECT_EQ(areas.size(), values.size());

  for (const std::string& name : values) {
    SCOPED_TRACE(name);
    ASSERT_EQ(pixels[name].size(), 2u);
    ASSERT_EQ(dimensions[name].size(), 2u);
    ASSERT_EQ(areas[name].size(), 4u);
    int width = dimensions[name][0];
    int height = dimensions[name][1];
    // Both are rounded from the true size: the pixels may differ from the
    // rounded points by half a point (2.08 pixels) plus half a pixel.
    EXPECT_LE(std::abs(pixels[name][0] - width * 300.0 / 72), 2.6);
    EXPECT_LE(std::abs(pixels[name][1] - height * 300.0 / 72), 2.6);
    int margin = name.find("_B") != std::string::npos ? 0 : 9;
    EXPECT_EQ(areas[name], (std::vector<int>{margin, margin, width - margin, height - margin}));
  }

  const std::map<std::string, std::vector<int>> known = {
      {"A4", {595, 842}},     {"Letter", {612, 792}},       {"A3", {842, 1191}},
      {"Legal", {612, 1008}}, {"Tabloid_S", {792, 1224}},   {"B4_S", {729, 1032}},
      {"EnvDL", {312, 624}},  {"MexicanLegal", {612, 965}}, {"DoublePostcardRotated", {567, 420}},
  };
  for (const auto& [name, size] : known) EXPECT_EQ(dimensions[name], size) << name;
  EXPECT_EQ(pixels["A4"], (std::vector<int>{2480, 3508}));
  EXPECT_EQ(pixels["Letter"], (std::vector<int>{2550, 3300}));
}

}  // namespace
