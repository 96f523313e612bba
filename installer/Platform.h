// The operating system as the installer sees it: the registry (read only), the module's string table
// and payload resources, the file system and the debugger output channel. The Windows program runs
// on the Win32 implementation; tests run the same installer logic on an in-memory one. The file
// system is offered as primitives (query, open, read, and the format library's file system: create
// exclusively, write, flush, move, remove): every safe write, copy and document read of the
// installer is built on them once, so a test can fail any single one of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmlio/FileSystem.h"

namespace installer {

// Which registry root holds the RIP's key.
enum class RegistryRoot { kNone = 0, kCurrentUser = 1, kLocalMachine = 2 };

// A registry value as a query returned it.
struct RegistryValue {
  uint32_t type = 0;
  // The value's bytes as stored (UTF-16 for string types).
  std::vector<uint8_t> data;
};

// Registry value types the installer distinguishes.
constexpr uint32_t kRegistryString = 1;          // REG_SZ
constexpr uint32_t kRegistryExpandString = 2;    // REG_EXPAND_SZ

// An open registry key; closed when destroyed.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // Reads the value `name` into a buffer of `bufferSize` bytes. False when the value is missing or
  // does not fit the buffer.
  virtual bool QueryValue(const std::string& name, size_t bufferSize, RegistryValue& value) = 0;
};

// How looking up a payload resource ended.
enum class ResourceLookup { kFound, kNotFound, kNotLoadable };

// What the file system knows about a path.
enum class PathKind {
  kMissing,  // nothing is there (or the folder above it is missing)
  kFile,     // a file
  kFolder,   // a folder
  kLink,     // a link (symbolic link, junction, or a link the system shows as the file it points to)
  kUnknown,  // the query failed for another reason; treat the path as there but unusable
};

struct PathAttributes {
  PathKind kind = PathKind::kMissing;
  bool readOnly = false;  // the read-only attribute (a file without write permission)
};

// A file open for reading; closed when destroyed.
class PlatformFile {
 public:
  virtual ~PlatformFile() = default;
  // Reads up to `size` bytes at the current position into `data`; `done` gets the count, 0 at the
  // end of the file. False when the read fails.
  virtual bool Read(char* data, size_t size, size_t& done) = 0;
};

// Held while this installer works on one RIP installation; let go when destroyed.
class InstallationLock {
 public:
  virtual ~InstallationLock() = default;
};

// Who else may use a file while it is open for reading.
enum class ReadSharing { kNone, kReaders };

// Files are written through the xmlio::FileSystem part (CreateNew, Replace, Remove); the installer
// gives no reasons, so the reasons they fill in are not used.
class Platform : public xmlio::FileSystem {
 public:
  // Opens `path` under `root` for reading; nullptr when it does not open.
  virtual std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, const std::string& path) = 0;

  // The text of string `id` of the module's string table (UTF-8); empty when there is none.
  virtual std::string StringResource(int id) = 0;

  // The bytes of the "BIN" resource `id`; `bytes` stays valid for the life of the process.
  virtual ResourceLookup LoadPayload(int id, std::string_view& bytes) = 0;

  // What is at `path`, looked at without following a link there.
  virtual PathAttributes QueryPath(const std::string& path) = 0;

  // Waits, for a bounded time, until no other installer works on the installation at
  // `installFolder`, and takes it; nullptr when the wait ends without it.
  virtual std::unique_ptr<InstallationLock> LockInstallation(const std::string& installFolder) = 0;

  // Creates one folder level with default security; false when that fails.
  virtual bool CreateFolder(const std::string& path) = 0;

  // Opens an existing file for reading; nullptr when it is missing or cannot be opened with the
  // given sharing.
  virtual std::unique_ptr<PlatformFile> OpenForReading(const std::string& path, ReadSharing sharing) = 0;

  // True when a find-first-file search for `pattern` finds an entry (wildcards allowed).
  virtual bool FindFirst(const std::string& pattern) = 0;

  // Sends one line to the debugger output channel.
  virtual void DebugOutput(const std::string& text) = 0;

  // What the replacing write may replace, by QueryPath: nothing, or a file (with its read-only
  // attribute); a folder, a link or a path that cannot be queried is refused.
  xmlio::WriteTarget Inspect(const std::string& path) final;
};

}  // namespace installer
