// charset_conformance.exe FOLDER [--system]: decodes every case of the table of cases in FOLDER
// (tests/xmlio/charsets) with the Windows build's decoder and prints each case that differs from
// the table; exits 1 when one does. With --system the multi-byte encodings are decoded by Windows'
// code-page conversion alone, to review where it parts from the table (exit status 0).
#include <cstdio>
#include <cstring>
#include <string>

#include "xmlio/CharsetConformance.h"
#include "xmlio/Charsets.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: charset_conformance FOLDER [--system]\n");
    return 2;
  }
  const bool system = argc > 2 && std::strcmp(argv[2], "--system") == 0;
  size_t count = 0;
  const xmlio::Charset* charsets = xmlio::AllCharsets(count);
  size_t cases = 0;
  size_t mismatches = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = charsets[i].name;
    const charsettest::Result result = charsettest::CheckTable(
        std::string(argv[1]) + "\\" + name + ".txt", name,
        system ? &charsettest::DecodeWithSystem : &charsettest::DecodeWithLayer);
    std::printf("%-12s %5zu cases, %zu differ\n", name.c_str(), result.cases, result.mismatches.size());
    for (const std::string& mismatch : result.mismatches) std::printf("  %s\n", mismatch.c_str());
    cases += result.cases;
    mismatches += result.mismatches.size() + (result.cases == 0 ? 1 : 0);
  }
  std::printf("%zu cases, %zu differ\n", cases, mismatches);
  return system || mismatches == 0 ? 0 : 1;
}
