#include "installer/FileOperations.h"

#include <exception>
#include <stdexcept>
#include <vector>

namespace installer {
namespace {

// Hands the serialised bytes to an open platform file.
class PlatformFileSink : public xmlio::OutputSink {
 public:
  explicit PlatformFileSink(PlatformFile& file) : file_(file) {}
  void Write(const char* data, size_t size) override {
    size_t done = 0;
    // A full disk can end a write early with success and a short count.
    if (!file_.Write(data, size, done) || done != size) throw std::runtime_error("cannot write");
  }

 private:
  PlatformFile& file_;
};

constexpr size_t kCopyBlock = 1 << 20;

}  // namespace

bool MayReplace(const PathAttributes& attributes) {
  // Windows refuses to replace a read-only file but Wine does not: the attribute is checked here so
  // that such a file stays as it is everywhere.
  return attributes.kind == PathKind::kMissing || (attributes.kind == PathKind::kFile && !attributes.readOnly);
}

bool MayReplace(Platform& platform, const std::string& path) { return MayReplace(platform.QueryPath(path)); }

FileWrite WriteNewFile(Platform& platform, const std::string& path, const std::function<void(xmlio::OutputSink&)>& produce) {
  // What is left at this name comes from a run that was cut short; this run creates its own file.
  platform.RemoveFile(path);
  std::unique_ptr<PlatformFile> file = platform.CreateNew(path);
  if (!file) return FileWrite::kCannotOpen;
  bool written = false;
  try {
    PlatformFileSink sink(*file);
    produce(sink);
    written = file->Flush();
  } catch (const std::exception&) {
    written = false;
  }
  written = file->Close() && written;
  file.reset();
  if (written) return FileWrite::kWritten;
  platform.RemoveFile(path);
  return FileWrite::kIoFailed;
}

FileWrite WriteFileReplacing(Platform& platform, const std::string& path, std::string_view bytes, const std::string& backup) {
  const PathAttributes attributes = platform.QueryPath(path);
  if (!MayReplace(attributes)) return FileWrite::kCannotOpen;
  // A missing folder shows in the creation, which fails before any byte is written.
  const std::string temporary = path + kPartialSuffix;
  const FileWrite written =
      WriteNewFile(platform, temporary, [&](xmlio::OutputSink& sink) { sink.Write(bytes.data(), bytes.size()); });
  if (written != FileWrite::kWritten) return written;
  // The backup is taken only once the new bytes are safe on disk, right before they replace the old.
  if (!backup.empty() && attributes.kind == PathKind::kFile && !CopyFileReplacing(platform, path, backup)) {
    platform.RemoveFile(temporary);
    return FileWrite::kBackupFailed;
  }
  // The target changes only here, in one step; a target held open by another program refuses it.
  if (!platform.MoveFileReplacing(temporary, path)) {
    platform.RemoveFile(temporary);
    return FileWrite::kCannotOpen;
  }
  return FileWrite::kWritten;
}

bool CopyFileReplacing(Platform& platform, const std::string& from, const std::string& to) {
  if (!MayReplace(platform, to)) return false;
  std::unique_ptr<PlatformFile> source = platform.OpenForReading(from, ReadSharing::kReaders);
  if (!source) return false;
  const std::string temporary = to + kPartialSuffix;
  const FileWrite copied = WriteNewFile(platform, temporary, [&](xmlio::OutputSink& sink) {
    std::vector<char> block(kCopyBlock);
    for (;;) {
      size_t done = 0;
      if (!source->Read(block.data(), block.size(), done)) throw std::runtime_error("cannot read");
      if (done == 0) break;
      sink.Write(block.data(), done);
    }
  });
  source.reset();
  if (copied != FileWrite::kWritten) return false;
  if (!platform.MoveFileReplacing(temporary, to)) {
    platform.RemoveFile(temporary);
    return false;
  }
  return true;
}

FileHead ReadFileHead(Platform& platform, const std::string& path, size_t count) {
  FileHead head;
  const std::unique_ptr<PlatformFile> file = platform.OpenForReading(path, ReadSharing::kNone);
  if (!file) return head;
  head.opened = true;
  std::vector<char> buffer(count);
  head.readOk = true;
  while (head.bytesRead < count) {
    size_t done = 0;
    if (!file->Read(buffer.data() + head.bytesRead, count - head.bytesRead, done)) {
      head.readOk = false;
      break;
    }
    if (done == 0) break;
    head.bytesRead += done;
  }
  return head;
}

FileRead ReadWholeFile(Platform& platform, const std::string& path, std::string& bytes) {
  bytes.clear();
  const std::unique_ptr<PlatformFile> file = platform.OpenForReading(path, ReadSharing::kReaders);
  if (!file) return FileRead::kCannotOpen;
  std::vector<char> block(kCopyBlock);
  for (;;) {
    size_t done = 0;
    if (!file->Read(block.data(), block.size(), done)) return FileRead::kIoFailed;
    if (done == 0) return FileRead::kRead;
    bytes.append(block.data(), done);
  }
}

}  // namespace installer
