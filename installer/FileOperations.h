// File operations the installer builds from the platform's primitives: replacing a file so that the
// previous one survives every failure, copying, and reading files whole or in part. Every temporary
// file is created exclusively, after removing a leftover of an earlier run that was cut short.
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

// Creates the new file `path` exclusively (a leftover of that name is removed first), passes it to
// `produce` as a sink, then flushes and closes it. `produce` and the sink throw std::exception on
// failure. kCannotOpen when the file cannot be created, kIoFailed when writing, flushing or closing
// fails; the file is then removed.
FileWrite WriteNewFile(Platform& platform, const std::string& path, const std::function<void(xmlio::OutputSink&)>& produce);

// Writes `bytes` to `path` so that the previous file survives every failure: into target +
// ".partial", flushed, then moved onto the target. A read-only target is not replaced (kCannotOpen).
// When `backup` is not empty and a file is at `path`, its bytes are copied to `backup` (safely, as
// by CopyFileReplacing) before it is replaced; when that fails the target stays (kBackupFailed).
FileWrite WriteFileReplacing(Platform& platform, const std::string& path, std::string_view bytes,
                             const std::string& backup = {});

// Copies the file `from` to `to` through `to` + ".partial", replacing `to` only once the copy is
// complete and on disk. False when that fails; `to` is then unchanged.
bool CopyFileReplacing(Platform& platform, const std::string& from, const std::string& to);

// Opens an existing file without sharing and reads up to `count` bytes from its start.
FileHead ReadFileHead(Platform& platform, const std::string& path, size_t count);

// Reads the whole file at `path` into `bytes`, sharing it with other readers only.
FileRead ReadWholeFile(Platform& platform, const std::string& path, std::string& bytes);

}  // namespace installer
