// bench_pugixml_two_parses: the raw baseline of a merge. Loads A and B with pugixml's default parse
// options, holds both trees at once, then saves B compact to OUT.
#include <pugixml.hpp>

#include <cstdio>

namespace {

bool Load(pugi::xml_document& document, const char* path) {
  const pugi::xml_parse_result result = document.load_file(path);
  if (!result) std::fprintf(stderr, "bench_pugixml_two_parses: %s: %s\n", path, result.description());
  return static_cast<bool>(result);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_pugixml_two_parses A B OUT\n");
    return 2;
  }
  pugi::xml_document installed;
  pugi::xml_document package;
  if (!Load(installed, argv[1]) || !Load(package, argv[2])) return 1;
  if (!package.save_file(argv[3], "", pugi::format_raw)) {
    std::fprintf(stderr, "bench_pugixml_two_parses: cannot save %s\n", argv[3]);
    return 1;
  }
  return 0;
}
