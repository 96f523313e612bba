// bench_docgen: writes a realistic device description document of about the given size.
//   bench_docgen [--seed N] [--first-media N] [--indent] SIZE-MB OUT
//   bench_docgen [--seed N] --lookups COUNT OUT
//   bench_docgen [--seed N] [--first-media N] --media COUNT OUT
// SIZE-MB is in MiB and may be fractional; the same arguments always give the same bytes. Media
// are numbered from --first-media (default 0) and a medium's content depends only on the seed and
// its number, so two documents of one seed with overlapping ranges share those media.
// --lookups writes COUNT separations and COUNT permission sets naming them; --media writes COUNT
// light media: the shapes whose cost grows with the product of two counts when look-ups scan.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "bench/DocGenerator.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bench_docgen [--seed N] [--first-media N] [--indent] SIZE-MB OUT\n"
               "       bench_docgen [--seed N] --lookups COUNT OUT\n"
               "       bench_docgen [--seed N] [--first-media N] --media COUNT OUT\n");
  return 2;
}

// Writes the document `write` makes to `path`; `write` returns what to add to the report line.
template <class Write>
int Generate(const char* path, bool indent, Write write) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::perror(path);
    return 1;
  }
  try {
    bench::TextOut out(file, indent);
    const std::string note = write(out);
    out.Flush();
    std::fprintf(stderr, "bench_docgen: %s: %llu bytes%s\n", path, static_cast<unsigned long long>(out.Size()), note.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_docgen: %s: %s\n", path, error.what());
    std::fclose(file);
    return 1;
  }
  if (std::fclose(file) != 0) {
    std::perror(path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::DocumentOptions options;
  const char* size = nullptr;
  const char* path = nullptr;
  int lookups = 0;
  int media = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--first-media") == 0 && i + 1 < argc) {
      options.firstMedia = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--lookups") == 0 && i + 1 < argc) {
      lookups = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--media") == 0 && i + 1 < argc) {
      media = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--indent") == 0) {
      options.indent = true;
    } else if (!size) {
      size = argv[i];
    } else if (!path) {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (lookups > 0 || media > 0) {
    // The count takes the place of the size.
    if (path || !size || (lookups > 0 && media > 0)) return Usage();
    return Generate(size, options.indent, [&](bench::TextOut& out) {
      if (lookups > 0) bench::WriteLookupDocument(out, lookups, options.seed);
      else bench::WriteManyMediaDocument(out, media, options.firstMedia, options.seed);
      return std::string();
    });
  }
  if (!size || !path) return Usage();
  const double megabytes = std::strtod(size, nullptr);
  if (!(megabytes > 0) || megabytes > 4096) return Usage();
  options.targetBytes = static_cast<uint64_t>(megabytes * 1048576.0);
  return Generate(path, options.indent, [&](bench::TextOut& out) {
    return ", " + std::to_string(bench::WriteDocument(out, options)) + " media";
  });
}
