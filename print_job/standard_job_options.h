// The standard job options of IPP (and of CUPS, after its own names are
// mapped) turned into the settings tool's switches for a model.
#pragma once

#include <string>
#include <vector>

#include "model_offer.h"
#include "setting_pair.h"

// Standard job options as a job asks for them. An empty text (or 0) means
// "not asked for": the model's settings file keeps its own value.
struct StandardJobOptions {
  enum class Collate { kUnset, kCollated, kUncollated };

  std::string strMedia{};              // PWG media name ("media"), e.g. "iso_a4_210x297mm"
  bool bBorderless = false;            // zero margins asked for ("media-col" margins)
  std::string strMediaSource{};        // PWG media-source keyword, e.g. "tray-1"
  std::string strMediaType{};          // PWG media-type keyword, e.g. "photographic-glossy"
  std::string strColorMode{};          // print-color-mode keyword: "color", "monochrome", "auto"
  int nPrintQuality = 0;               // print-quality: 3 draft, 4 normal, 5 high
  std::string strSides{};              // sides keyword, e.g. "two-sided-long-edge"
  int nCopies = 1;                     // copies of the whole document
  Collate eCollate = Collate::kUnset;  // multiple-document-handling / collate
  std::string strSkipBlank{};          // the model's own VXSkipBlank item, "ON" or "OFF"
};

// Turns the options into settings-tool pairs in the order of the settings
// table ("-md", "-pt", "-inslot", "-reso", "-copies", "-collate", "-corm",
// "-duplex", "-sb"); "-copies" is always given. Each pair carries the
// option that asked for it in the job's words ("sides=two-sided-long-edge"). Every item must be one the
// model's function list enables (offer), or print as one that is, which
// then takes its place ("Auto" colour for "FullColor"), and the copies must
// lie in the model's range. Anything else is refused: false with a message
// in the user's words that names the option, its value and the model in
// *pstrError ("media (borderless)=iso_a5_148x210mm is not a paper size of
// the VX100"). The settings tool still checks the pairs it is given.
bool MapStandardJobOptions(const StandardJobOptions& options, const ModelOffer& offer,
                           std::vector<SettingPair>* pPairs, std::string* pstrError);

// What the values of a setting are called in messages for the people who
// print ("paper size" for kParamPageSize, "two-sided setting" for
// kParamDuplex, ...); "setting" for a parameter without a name of its own.
const char* SettingWhat(int nParam);

// The refusal of a value in the user's words: "<strAsked> is not a <what
// the setting's values are called> of the <model>".
std::string Refusal(const std::string& strAsked, int nParam, const std::string& strModel);
