#include "xmlio/ReplacingFileSink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

namespace xmlio {
namespace {

// How many taken names the sink steps over before it gives up.
constexpr int kNameAttempts = 100;

}  // namespace

std::string RandomUniquePart() {
  static std::atomic<uint64_t> counter{0};
  uint64_t value = (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
  value ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    value ^= (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No random source: the counter and the clock still give distinct names, and exclusive
    // creation keeps a guessed name harmless.
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (char& digit : text) {
    digit = kHex[value & 0x0F];
    value >>= 4;
  }
  return text;
}

namespace {

// Where a fresh temporary file for `target` goes: beside it, named after it. A very long file name
// gives way to a short one, so that the added part never pushes the name over the system's limit.
// The name is cut after the last of every system's separators: on a system where '\' or ':' is an
// ordinary character, the cut falls inside the name, and the temporary still lands beside the target.
std::string TemporaryName(const std::string& target, const std::string& uniquePart) {
  const size_t slash = target.find_last_of("/\\:");
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(nameStart);
  if (name.size() > 128) name = "dsr";
  return target.substr(0, nameStart) + "." + name + ".saving-" + uniquePart;
}

}  // namespace

ReplacingFileSink::ReplacingFileSink(std::string target, NameSource uniquePart)
    : ReplacingFileSink(SystemFileSystem(), std::move(target), Options{{}, false, std::move(uniquePart)}) {}

ReplacingFileSink::ReplacingFileSink(FileSystem& files, std::string target, Options options)
    : files_(files), target_(std::move(target)), options_(std::move(options)) {
  replacesAFile_ = CheckTarget();
  const std::string like = replacesAFile_ ? target_ : std::string();
  bool taken = false;
  std::string reason;
  if (!options_.temporary.empty()) {
    // A plain file left under the fixed name comes from a run that was cut short and goes. Anything
    // else there (a folder, a link, a device) was put there by someone else: it stays, and the
    // save says what is in the way.
    const WriteTarget leftover = files_.Inspect(options_.temporary);
    if (leftover.kind == WriteTarget::Kind::kRefused) {
      throw SaveError(SaveError::Step::kCreate, target_,
                      "cannot create a temporary file beside it: " + options_.temporary + " is in the way (" + leftover.reason + ")");
    }
    if (leftover.kind == WriteTarget::Kind::kFile) files_.Remove(options_.temporary);
    // Registered before it exists, so that an interrupt at any moment leaves nothing behind.
    registration_ = TemporaryFileRegistration(options_.temporary);
    file_ = files_.CreateNew(options_.temporary, like, taken, reason);
    if (!file_) {
      registration_.Release();
      throw SaveError(SaveError::Step::kCreate, target_, "cannot create a temporary file beside it: " + reason);
    }
    temporary_ = options_.temporary;
    registration_.AttachHandle(file_->Handle());
    return;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = TemporaryName(target_, options_.uniquePart ? options_.uniquePart() : RandomUniquePart());
    registration_ = TemporaryFileRegistration(candidate);
    file_ = files_.CreateNew(candidate, like, taken, reason);
    if (file_) {
      temporary_ = candidate;
      registration_.AttachHandle(file_->Handle());
      return;
    }
    // Not ours: someone else's file under that name must survive an interrupt.
    registration_.Release();
    if (!taken) throw SaveError(SaveError::Step::kCreate, target_, "cannot create a temporary file beside it: " + reason);
  }
  throw SaveError(SaveError::Step::kCreate, target_, "cannot create a temporary file beside it: every name tried is taken");
}

ReplacingFileSink::~ReplacingFileSink() {
  std::string ignored;
  registration_.AttachHandle(nullptr);
  if (file_) file_->Close(ignored);
  file_.reset();
  if (!temporary_.empty()) files_.Remove(temporary_);
  registration_.Release();
}

bool ReplacingFileSink::CheckTarget() {
  const WriteTarget target = files_.Inspect(target_);
  if (target.kind == WriteTarget::Kind::kRefused) throw SaveError(SaveError::Step::kTarget, target_, target.reason);
  if (options_.refuseReadOnly && target.readOnly) throw SaveError(SaveError::Step::kTarget, target_, "it is read-only");
  return target.kind == WriteTarget::Kind::kFile;
}

void ReplacingFileSink::Write(const char* data, size_t size) {
  std::string reason = "the file is already complete";
  if (!file_ || !file_->Write(data, size, reason)) throw SaveError(SaveError::Step::kWrite, target_, "cannot write: " + reason);
}

void ReplacingFileSink::Complete() {
  if (!file_) return;
  std::string reason;
  if (!file_->Flush(reason)) throw SaveError(SaveError::Step::kWrite, target_, "cannot write: " + reason);
  const std::unique_ptr<NewFile> file = std::move(file_);
  // Closed, the file is removed by its name if an interrupt comes.
  registration_.AttachHandle(nullptr);
  if (!file->Close(reason)) throw SaveError(SaveError::Step::kWrite, target_, "cannot write: " + reason);
}

void ReplacingFileSink::Commit() {
  Complete();
  // Whatever took the target's place while the file was written is not replaced either.
  CheckTarget();
  std::string reason;
  if (!files_.Replace(temporary_, target_, reason)) throw SaveError(SaveError::Step::kReplace, target_, "cannot replace it: " + reason);
  temporary_.clear();
  registration_.Release();
}

}  // namespace xmlio
