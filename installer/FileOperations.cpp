#include "installer/FileOperations.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "xmlio/ReplacingFileSink.h"

namespace installer {

// Copies and whole-file reads move this much per read call.
constexpr size_t kCopyBlock = 1 << 20;

xmlio::WriteTarget Platform::Inspect(const std::string& path) {
  const PathAttributes attributes = QueryPath(path);
  if (attributes.kind == PathKind::kMissing) return {};
  if (attributes.kind == PathKind::kFile) return xmlio::WriteTarget::File(attributes.readOnly);
  switch (attributes.kind) {
    case PathKind::kFolder: return xmlio::WriteTarget::Refused("it is a folder");
    case PathKind::kLink: return xmlio::WriteTarget::Refused("it is a link");
    default: return xmlio::WriteTarget::Refused("it cannot be looked at");
  }
}

bool MayReplace(const PathAttributes& attributes) {
  // Windows refuses to replace a read-only file but Wine does not: the attribute is checked here so
  // that such a file stays as it is everywhere.
  return attributes.kind == PathKind::kMissing || (attributes.kind == PathKind::kFile && !attributes.readOnly);
}

bool MayReplace(Platform& platform, const std::string& path) { return MayReplace(platform.QueryPath(path)); }

FileWrite ReplaceFile(Platform& platform, const std::string& path, const std::function<void(xmlio::OutputSink&)>& produce,
                      const std::function<bool(bool fileIsThere)>& beforeReplace) {
  try {
    // Read-only files are refused here (see MayReplace). A missing folder shows in the creation,
    // which fails before any byte is written.
    xmlio::ReplacingFileSink sink(platform, path, {path + kPartialSuffix, true, {}});
    produce(sink);
    sink.Complete();
    if (beforeReplace && !beforeReplace(sink.ReplacesAFile())) return FileWrite::kBackupFailed;
    // The target changes only here, in one step; a target held open by another program refuses it.
    sink.Commit();
    return FileWrite::kWritten;
  } catch (const xmlio::SaveError& error) {
    return error.step() == xmlio::SaveError::Step::kWrite ? FileWrite::kIoFailed : FileWrite::kCannotOpen;
  } catch (const std::exception&) {
    // Only producing the bytes throws anything else.
    return FileWrite::kIoFailed;
  }
}

FileWrite WriteFileReplacing(Platform& platform, const std::string& path, std::string_view bytes, const std::string& backup,
                             bool* backedUp) {
  if (backedUp) *backedUp = false;
  return ReplaceFile(
      platform, path, [&](xmlio::OutputSink& sink) { sink.Write(bytes.data(), bytes.size()); },
      [&](bool fileIsThere) {
        // The backup is taken only once the new bytes are safe on disk, right before they replace
        // the old. Bytes that are already the new ones are not backed up: the backup would then
        // lose the bytes an earlier write replaced, the only copy of them.
        if (backup.empty() || !fileIsThere || FileHolds(platform, path, bytes)) return true;
        if (!CopyFileReplacing(platform, path, backup)) return false;
        if (backedUp) *backedUp = true;
        return true;
      });
}

bool CopyFileReplacing(Platform& platform, const std::string& from, const std::string& to) {
  std::unique_ptr<PlatformFile> source = platform.OpenForReading(from, ReadSharing::kReaders);
  if (!source) return false;
  return ReplaceFile(platform, to, [&](xmlio::OutputSink& sink) {
           std::vector<char> block(kCopyBlock);
           for (;;) {
             size_t done = 0;
             if (!source->Read(block.data(), block.size(), done)) throw std::runtime_error("cannot read");
             if (done == 0) break;
             sink.Write(block.data(), done);
           }
         }) == FileWrite::kWritten;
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

bool SameFileContents(Platform& platform, const std::string& a, const std::string& b) {
  const std::unique_ptr<PlatformFile> first = platform.OpenForReading(a, ReadSharing::kReaders);
  const std::unique_ptr<PlatformFile> second = first ? platform.OpenForReading(b, ReadSharing::kReaders) : nullptr;
  if (!second) return false;
  // Reads may return fewer bytes than asked; each side fills its whole block before they compare.
  const auto fill = [](PlatformFile& file, std::vector<char>& block, size_t& filled) {
    filled = 0;
    while (filled < block.size()) {
      size_t done = 0;
      if (!file.Read(block.data() + filled, block.size() - filled, done)) return false;
      if (done == 0) break;
      filled += done;
    }
    return true;
  };
  std::vector<char> left(kCopyBlock);
  std::vector<char> right(kCopyBlock);
  for (;;) {
    size_t leftSize = 0;
    size_t rightSize = 0;
    if (!fill(*first, left, leftSize) || !fill(*second, right, rightSize)) return false;
    if (leftSize != rightSize || !std::equal(left.begin(), left.begin() + leftSize, right.begin())) return false;
    if (leftSize < kCopyBlock) return true;
  }
}

bool FileHolds(Platform& platform, const std::string& path, std::string_view bytes) {
  const std::unique_ptr<PlatformFile> file = platform.OpenForReading(path, ReadSharing::kReaders);
  if (!file) return false;
  std::vector<char> block(std::min(kCopyBlock, bytes.size() + 1));
  size_t compared = 0;
  for (;;) {
    size_t done = 0;
    if (!file->Read(block.data(), block.size(), done)) return false;
    if (done == 0) return compared == bytes.size();
    if (done > bytes.size() - compared) return false;
    if (!std::equal(block.begin(), block.begin() + done, bytes.begin() + compared)) return false;
    compared += done;
  }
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
