// The fixed data of the package: media and their names in thirteen languages, inks, ink
// sets, the five printer variants, the fifty colour profiles and the installer's PayloadTable.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "xmlio/ElementValues.h"

namespace payloadgen {

// Thirteen texts in the format's language order; [0] is English.
using Localized = xmlio::LocalizedString;

// The same text in all thirteen languages.
Localized SameInAll(const std::string& text);

// "<a> + <b> + ..." joined per language.
Localized JoinWithPlus(const std::vector<Localized>& parts);

// The firmware download address per language.
Localized FirmwareUrls();

enum class MediaKind { Roll, Rigid };

// One medium of the family with the physical parameters of the printer model.
struct MediumDefinition {
  Localized name;
  MediaKind kind;
  double thicknessMm;
  std::array<double, 3> paper;  // reflectance of the bare medium in the red, green, blue bands
  double surface;               // first-surface reflection (gloss)
  double dotGain;               // dot gain at 50 % coverage
  double spread;                // multiplier on the ink densities
  int inkLimit;                 // total area coverage limit, percent
};
const std::vector<MediumDefinition>& MediaCatalogue();
const MediumDefinition& MediumByName(const std::string& english);

// Inks of the family; the enumeration value is also the ink's nInkIndex in every document.
enum Ink { InkC, InkM, InkY, InkK, InkLc, InkLm, InkW, InkV, kInkCount };
struct InkDefinition {
  const char* shortName;
  Localized name;
  std::array<int, 3> light;
  std::array<int, 3> dark;
  double price;
  int capacity;
};
const InkDefinition& InkDefinitionOf(Ink ink);

// The colour channels of the printer model: C, M, Y, K, Lc, Lm.
constexpr int kModelChannels = 6;

// An ink set: its profile folder and the solid densities of its colour inks per band.
struct InkSetDefinition {
  std::string folder;
  uint32_t signature;
  std::array<std::array<double, 3>, kModelChannels> density;
};
const std::vector<InkSetDefinition>& InkSets();
const InkSetDefinition& InkSetByFolder(const std::string& folder);

struct Resolution {
  int scan;
  int feed;
};
// "720x1440", as in profile file names.
std::string ResolutionTag(const Resolution& resolution);

// One colour profile of the package, in string-id order.
struct ProfileDefinition {
  std::string inkSet;  // folder name
  std::string medium;  // English name
  Resolution resolution;
  int stringId;
  int binId;
  std::string FileName() const;  // "<medium> <scan>x<feed>.icc"
};
const std::vector<ProfileDefinition>& Profiles();

struct ModelDefinition {
  std::string number;  // "1600", "2500F"
  double widthMm;
  double lengthMm;     // flatbed table length; 0 for roll-fed models
  int headsPerColour;
};

struct InkConfigDefinition {
  Localized name;
  std::vector<Ink> inks;
};

// One printer variant: one device description, media document and pass-mask document.
struct VariantDefinition {
  std::string name;       // "Duravix v3 7k"
  std::string code;       // "DRXV37K", used in file names inside the documents
  std::string inkSet;     // profile folder of its ink set
  bool sevenColour;       // light inks and six-channel separations
  std::string headType;
  int nozzles;            // per head column
  double nozzleResolution;
  std::vector<Ink> slots;  // ink of each head channel, in slot order
  std::vector<InkConfigDefinition> configs;
  std::vector<Resolution> resolutions;
  std::vector<ModelDefinition> models;
  std::vector<std::string> media;  // English names, in document order
  std::string requiredFirmware;
  std::string recommendedFirmware;
};
const std::vector<VariantDefinition>& Variants();
const VariantDefinition& VariantByName(const std::string& name);

// One row of the installer's PayloadTable, with the file of the package that it writes.
struct PayloadRow {
  int step;
  std::string kind;  // "payload", "folder" or "device_description"
  int stringId;
  std::string text;  // string-table text as the installer uses it
  int binId;         // 0 for folder rows
  std::string file;  // path below the package root, "/"-separated; empty for folder rows
};
std::vector<PayloadRow> PayloadRows();

// Paths of the package, relative to the output folder.
extern const char* const kDeviceFolder;   // "payload/Device"
extern const char* const kProfileRoot;    // "payload/Profiles/Duravix v3"
extern const char* const kProfileRootText;  // "Profiles\\Duravix v3"
extern const char* const kFamilyFolder;   // "Duravix v3"
extern const char* const kDocumentVersion;  // "3.3.1.0"

}  // namespace payloadgen
