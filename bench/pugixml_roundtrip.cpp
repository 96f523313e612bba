// bench_pugixml_roundtrip: the raw baseline of a document round trip. Loads IN with pugixml's default
// parse options and saves it compact to OUT; nothing else.
#include <pugixml.hpp>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_pugixml_roundtrip IN OUT\n");
    return 2;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_file(argv[1]);
  if (!result) {
    std::fprintf(stderr, "bench_pugixml_roundtrip: %s: %s\n", argv[1], result.description());
    return 1;
  }
  if (!document.save_file(argv[2], "", pugi::format_raw)) {
    std::fprintf(stderr, "bench_pugixml_roundtrip: cannot save %s\n", argv[2]);
    return 1;
  }
  return 0;
}
