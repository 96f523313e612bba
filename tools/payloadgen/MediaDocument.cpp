// The media document: the factory settings of every medium of the device description, in the same
// order, with the colour profiles its permission sets name. Format in resources/README.md.
#include <algorithm>

#include "Documents.h"
#include "XmlOut.h"

namespace payloadgen {

std::string WriteMediaDocument(const VariantData& v) {
  XmlOut xml;
  xml.Open("MediaResourceTable", {{"strVersion", kDocumentVersion},
                                  {"strDeviceSeries", v.definition->name},
                                  {"strInkSet", v.definition->inkSet},
                                  {"nMediaCount", FormatInteger(static_cast<long long>(v.media.size()))}});
  for (size_t i = 0; i < v.media.size(); ++i) {
    const MediumData& m = v.media[i];
    xml.Open("Media", {{"nIndex", FormatInteger(static_cast<long long>(i))}});
    xml.Open("strMediaName");
    for (int language = 0; language < kLanguageCount; ++language) {
      xml.Leaf(kLanguageNames[static_cast<size_t>(language)], m.name[static_cast<size_t>(language)]);
    }
    xml.Close();
    xml.Leaf("strMediaKind", m.kind == MediaKind::Rigid ? "Rigid" : "Roll");
    xml.Real("flThickness_mm", m.thicknessMm);
    xml.Integer("nDefaultLevel", m.defaultLevel);
    xml.Integer("nDryTime", m.dryTime);
    xml.Integer("nVacuumPower", m.vacuumPower);
    xml.Integer("eHeadHeight", m.headHeight);
    xml.Integer("nPreHeater", m.preHeater);
    xml.Integer("nPrintHeater", m.printHeater);
    xml.Integer("nDryHeater", m.dryHeater);
    xml.Integer("nInputRoute", m.inputRoute);
    xml.Integer("nMediaAttribute", m.mediaAttribute);
    xml.Integer("nPermissionSetCount", static_cast<long long>(m.permissions.size()));
    std::vector<std::string> profiles;
    for (const PermissionData& p : m.permissions) {
      if (!p.printerProfile.empty() &&
          std::find(profiles.begin(), profiles.end(), p.printerProfile) == profiles.end()) {
        profiles.push_back(p.printerProfile);
      }
    }
    if (profiles.empty()) {
      xml.Leaf("aProfileList", "");
    } else {
      xml.Open("aProfileList");
      for (const std::string& profile : profiles) xml.Leaf("strPrinterProfile", profile);
      xml.Close();
    }
    xml.Close();
  }
  xml.Close();
  return xml.Finish();
}

}  // namespace payloadgen
