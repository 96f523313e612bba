// The media document: the factory settings of every medium of the device description, in the same
// order, with the colour profiles its permission sets name. Format in resources/README.md.
#include <algorithm>

#include "Documents.h"
#include "VendorLayout.h"
#include "xmlio/ElementValues.h"

namespace payloadgen {

// Everything goes into a compact string first, and IndentLikeVendorTools lays out the finished
// text at the end, so the order of the writer calls fixes the document's content but not its line
// breaks.
std::string WriteMediaDocument(const VariantData& v) {
  const deviceseries::RecordArray<deviceseries::MediaInfo>& media = v.description.aMediaInfoList;
  xmlio::StringSink compact;
  xmlio::XmlWriter xml(compact);
  xml.Declaration();
  xml.StartElement("MediaResourceTable");
  xml.Attribute("strVersion", kDocumentVersion);
  xml.Attribute("strDeviceSeries", v.definition->name);
  xml.Attribute("strInkSet", v.definition->inkSet);
  xmlio::WriteIntegerAttribute(xml, "nMediaCount", media.GetSize());
  for (int32_t i = 0; i < media.GetSize(); ++i) {
    const deviceseries::MediaInfo& m = media[i];
    // Entry i of the definition's media list must name the medium described by aMediaInfoList[i].
    // If the two lists fall out of step, the kind and thickness taken from the catalogue end up
    // beside the settings of another medium.
    const MediumDefinition& medium = MediumByName(v.definition->media[static_cast<size_t>(i)]);
    xml.StartElement("Media");
    xmlio::WriteIntegerAttribute(xml, "nIndex", i);
    xmlio::WriteLocalizedString(xml, "strMediaName", m.strMediaName);
    xmlio::WriteText(xml, "strMediaKind", medium.kind == MediaKind::Rigid ? "Rigid" : "Roll");
    xmlio::WriteReal(xml, "flThickness_mm", medium.thicknessMm);
    xmlio::WriteInteger(xml, "nDefaultLevel", m.nDefaultLevel);
    xmlio::WriteInteger(xml, "nDryTime", m.nDryTime);
    xmlio::WriteInteger(xml, "nVacuumPower", m.nVacuumPower);
    xmlio::WriteInteger(xml, "eHeadHeight", m.eHeadHeight);
    xmlio::WriteInteger(xml, "nPreHeater", m.nPreHeater);
    xmlio::WriteInteger(xml, "nPrintHeater", m.nPrintHeater);
    xmlio::WriteInteger(xml, "nDryHeater", m.nDryHeater);
    xmlio::WriteInteger(xml, "nInputRoute", m.nInputRoute);
    xmlio::WriteInteger(xml, "nMediaAttribute", m.nMediaAttribute);
    // Counts every permission set, including those whose profile is empty or repeated, so it can
    // be higher than the number of profiles listed below.
    xmlio::WriteInteger(xml, "nPermissionSetCount", m.aPermissionSetList.GetSize());
    // Sets may share a profile, so each name is kept once, in order of first use: "a", "", "b",
    // "a" gives a, b.
    std::vector<std::string> profiles;
    for (const deviceseries::PermissionSet& p : m.aPermissionSetList) {
      if (!p.strPrinterProfile.empty() && std::find(profiles.begin(), profiles.end(), p.strPrinterProfile) == profiles.end()) {
        profiles.push_back(p.strPrinterProfile);
      }
    }
    // Written even when no set names a profile; the element is then empty.
    xml.StartElement("aProfileList");
    for (const std::string& profile : profiles) xmlio::WriteText(xml, "strPrinterProfile", profile);
    xml.EndElement();
    xml.EndElement();
  }
  xml.EndElement();
  xml.Finish();
  return IndentLikeVendorTools(compact.text);
}

}  // namespace payloadgen
