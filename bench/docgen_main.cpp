// bench_docgen: writes a realistic device description document of about the given size.
//   bench_docgen [--seed N] [--first-media N] [--indent] SIZE-MB OUT
// SIZE-MB is in MiB and may be fractional; the same arguments always give the same bytes. Media
// are numbered from --first-media (default 0) and a medium's content depends only on the seed and
// its number, so two documents of one seed with overlapping ranges share those media.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "bench/DocGenerator.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: bench_docgen [--seed N] [--first-media N] [--indent] SIZE-MB OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bench::DocumentOptions options;
  const char* size = nullptr;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--first-media") == 0 && i + 1 < argc) {
      options.firstMedia = std::atoi(argv[++i]);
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
  if (!size || !path) return Usage();
  const double megabytes = std::strtod(size, nullptr);
  if (!(megabytes > 0) || megabytes > 4096) return Usage();
  options.targetBytes = static_cast<uint64_t>(megabytes * 1048576.0);

  std::FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::perror(path);
    return 1;
  }
  try {
    bench::TextOut out(file, options.indent);
    const int media = bench::WriteDocument(out, options);
    std::fprintf(stderr, "bench_docgen: %s: %llu bytes, %d media\n", path, static_cast<unsigned long long>(out.Size()), media);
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
