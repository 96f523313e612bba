// Fuzz target: any bytes as a device description document, through the same file read and save that
// dsrtool roundtrip and the installer use.
//
// Property: when the bytes do not read, nothing more is asked (no crash, no undefined behaviour, no
// leak). When they read, the model is saved; a save may refuse the model (a limit, a value XML cannot
// carry), but then it leaves no file and no temporary behind. A saved document must read again, and
// saving that second model must give the very same bytes: write -> read -> write is the identity.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"

namespace {

// A folder of this process for the files of one input: on a memory file system when there is one,
// so that the saves' flushes cost nothing.
const std::string& WorkFolder() {
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const std::string* const folder = [] {
    const char* base = std::getenv("DSR_FUZZ_TMPDIR");
    std::string root = base && *base ? base : (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    std::string pattern = root + "/dsrfuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool OnlyEntriesAre(std::initializer_list<std::string> names) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WorkFolder())) {
    ++count;
    bool known = false;
    for (const std::string& name : names) known = known || entry.path().filename() == name;
    if (!known) return false;
  }
  return count == names.size();
}

[[noreturn]] void Violated(const char* what, const std::string& detail) {
  std::fprintf(stderr, "round trip property violated: %s\n%s\n", what, detail.c_str());
  // abort() skips the exit handlers; the input itself is saved by libFuzzer.
  std::error_code ignored;
  std::filesystem::remove_all(WorkFolder(), ignored);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = WorkFolder() + "/in.dsr";
  const std::string first = WorkFolder() + "/first.dsr";
  const std::string second = WorkFolder() + "/second.dsr";
  std::filesystem::remove(first);
  std::filesystem::remove(second);
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

  deviceseries::DeviceSeriesModel read;
  if (!xmlio::DeviceSeriesIO2(input).Read(read)) return 0;

  xmlio::DeviceSeriesIO2 firstWriter(first);
  if (!firstWriter.Write(read)) {
    if (firstWriter.LastError().empty()) Violated("a failed save gives no reason", "");
    if (!OnlyEntriesAre({"in.dsr"})) Violated("a failed save left a file behind", firstWriter.LastError());
    return 0;
  }
  const std::string firstBytes = ReadAll(first);

  deviceseries::DeviceSeriesModel reread;
  xmlio::DeviceSeriesIO2 rereader(first);
  if (!rereader.Read(reread)) Violated("a saved document does not read", rereader.LastError());

  xmlio::DeviceSeriesIO2 secondWriter(second);
  if (!secondWriter.Write(reread)) Violated("the reread model does not save", secondWriter.LastError());
  const std::string secondBytes = ReadAll(second);
  if (secondBytes != firstBytes) {
    size_t at = 0;
    while (at < firstBytes.size() && at < secondBytes.size() && firstBytes[at] == secondBytes[at]) ++at;
    const size_t from = at > 80 ? at - 80 : 0;
    Violated("write -> read -> write changed the bytes",
             "first save from byte " + std::to_string(from) + ": " + firstBytes.substr(from, 160) + "\nsecond save: " +
                 secondBytes.substr(from, 160));
  }
  if (!OnlyEntriesAre({"in.dsr", "first.dsr", "second.dsr"})) Violated("a save left a temporary file behind", "");
  return 0;
}
