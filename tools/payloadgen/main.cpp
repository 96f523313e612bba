// payloadgen: writes the Duravix v3 payload package, the files the installer delivers into the RIP
// and the table that lists them, into an output folder:
//
//   payloadgen <output-dir>
//
// It writes <output-dir>/payload.csv and the tree <output-dir>/payload/ (replacing what was there),
// the same bytes on every run. Regenerate the committed package with `payloadgen resources`.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Catalogue.h"
#include "Documents.h"
#include "Variant.h"

namespace fs = std::filesystem;
using namespace payloadgen;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Bytes of the file a PayloadTable row names.
std::string Produce(const PayloadRow& row, const std::map<std::string, VariantData>& variants) {
  const fs::path file(row.file);
  const std::string extension = file.extension().string();
  const std::string stem = file.stem().string();
  if (extension == ".bmp") return WriteModelPicture();
  if (extension == ".icc") {
    for (const ProfileDefinition& profile : Profiles()) {
      if (profile.stringId == row.stringId) return WriteColourProfile(profile, ProfileInkLimit(profile, variants));
    }
  }
  const VariantData& variant = variants.at(stem);
  if (extension == ".dsr") return WriteDeviceDescription(variant);
  if (extension == ".rmt") return WriteMediaDocument(variant);
  if (extension == ".pmp") return WritePassMaskDocument(variant);
  throw std::runtime_error("no generator for " + row.file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: payloadgen <output-dir>\n");
    return 2;
  }
  try {
    const fs::path output(argv[1]);
    fs::remove_all(output / "payload");
    std::map<std::string, VariantData> variants;
    for (const VariantDefinition& definition : Variants()) variants.emplace(definition.name, BuildVariant(definition));
    for (const PayloadRow& row : PayloadRows()) {
      if (row.kind == "folder") {
        // The folder's text is the installer's path below the RIP ("Profiles\\Duravix v3\\...").
        std::string folder = row.text;
        for (char& c : folder) c = c == '\\' ? '/' : c;
        fs::create_directories(output / "payload" / folder);
        continue;
      }
      WriteFile(output / row.file, Produce(row, variants));
    }
    WriteFile(output / "payload.csv", WritePayloadTable());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "payloadgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
