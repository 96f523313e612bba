// File operations the installer builds from the platform's primitives: replacing a file so that the
// previous one survives every failure (through the format library's one replacing write, run on the
// platform), copying, and reading files whole or in part. Every temporary file has a fixed name,
// target + ".partial", and is created exclusively after removing a leftover of an earlier run that
// was cut short.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "installer/Platform.h"
#include "xmlio/XmlWriter.h"

namespace installer {

// Appended to a target for the temporary file its new bytes are written to.
constexpr char kPartialSuffix[] = ".partial";

// How writing a file ended.
enum class FileWrite {
  kWritten,       // every byte is in place
  kCannotOpen,    // the file could not be created or put in place, or the target is read-only
  kIoFailed,      // writing the bytes failed
  kBackupFailed,  // the previous file could not be backed up, so it was not replaced
};

// How reading the head of an existing file ended.
struct FileHead {
  bool opened = false;  // the file exists and could be opened without sharing
  bool readOk = false;  // every read call succeeded
  size_t bytesRead = 0;
};

// How reading a whole file ended.
enum class FileRead { kRead, kCannotOpen, kIoFailed };

// True when a file may be written at a path with these attributes: nothing is there, or a file
// without the read-only attribute. A folder, a read-only file or a path that cannot be queried is
// never replaced.
bool MayReplace(const PathAttributes& attributes);
bool MayReplace(Platform& platform, const std::string& path);

// Writes `path` so that the previous file survives every failure: `produce` writes the new bytes to
// a sink on target + ".partial", which is flushed and then moved onto the target. `produce` and the
// sink throw std::exception on failure. A target that is not a file or is read-only is not replaced.
// `beforeReplace`, if given, runs once the new bytes are on disk, with whether a file is at `path`;
// when it returns false the target stays (kBackupFailed). kCannotOpen when the target may not be
// replaced, the temporary cannot be created or the move fails; kIoFailed when producing, writing,
// flushing or closing fails. The temporary file is removed on every failure.
FileWrite ReplaceFile(Platform& platform, const std::string& path, const std::function<void(xmlio::OutputSink&)>& produce,
                      const std::function<bool(bool fileIsThere)>& beforeReplace = {});

// Writes `bytes` to `path` as ReplaceFile does. When `backup` is not empty and a file is at `path`
// that does not already hold `bytes`, its bytes are copied to `backup` (safely, as by
// CopyFileReplacing) before it is replaced; when that fails the target stays (kBackupFailed). A file
// holding `bytes` is ours: an earlier write put it there, and the backup keeps what it replaced.
// `backedUp`, if given, says whether a backup was written.
FileWrite WriteFileReplacing(Platform& platform, const std::string& path, std::string_view bytes,
                             const std::string& backup = {}, bool* backedUp = nullptr);

// Copies the file `from` to `to` as ReplaceFile writes. False when that fails; `to` is then unchanged.
bool CopyFileReplacing(Platform& platform, const std::string& from, const std::string& to);

// Opens an existing file without sharing and reads up to `count` bytes from its start.
FileHead ReadFileHead(Platform& platform, const std::string& path, size_t count);

// True when the files `a` and `b` hold the same bytes; false when they differ or either cannot be
// read to its end.
[[nodiscard]] bool SameFileContents(Platform& platform, const std::string& a, const std::string& b);

// True when the file `path` holds exactly `bytes`; false when it differs or cannot be read to its end.
[[nodiscard]] bool FileHolds(Platform& platform, const std::string& path, std::string_view bytes);

// Reads the whole file at `path` into `bytes`, sharing it with other readers only.
FileRead ReadWholeFile(Platform& platform, const std::string& path, std::string& bytes);

}  // namespace installer
