// The operating system as the installer sees it: the registry (read only), the module's string table
// and payload resources, the file system and the debugger output channel. The Windows program runs
// on the Win32 implementation; tests run the same installer logic on an in-memory one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace deviceseries {
struct DeviceSeriesModel;
}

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

// How writing a file ended.
enum class FileWrite {
  kWritten,     // every byte is in place
  kCannotOpen,  // the file could not be created or put in place; the target is unchanged
  kIoFailed,    // writing the bytes failed; the target is unchanged
};

// How reading a device description ended.
enum class DocumentRead {
  kRead,         // the document was read into the model
  kNotLoaded,    // no well-formed XML document could be loaded from the file
  kNotReadable,  // the document loaded but is not a readable device description
};

// How reading the head of an existing file ended.
struct FileHead {
  bool opened = false;     // the file exists and could be opened without sharing
  bool readOk = false;     // the read call succeeded
  size_t bytesRead = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens `path` under `root` for reading; nullptr when it does not open.
  virtual std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, const std::string& path) = 0;

  // The text of string `id` of the module's string table (UTF-8); empty when there is none.
  virtual std::string StringResource(int id) = 0;

  // The bytes of the "BIN" resource `id`; `bytes` stays valid for the life of the process.
  virtual ResourceLookup LoadPayload(int id, std::string_view& bytes) = 0;

  // Writes `bytes` to `path` so that a previous file survives every failure: into a temporary file
  // beside it, flushed, then moved onto it.
  virtual FileWrite WriteFileReplacing(const std::string& path, std::string_view bytes) = 0;

  // True when `path` has file attributes (a file or a folder exists there).
  virtual bool HasFileAttributes(const std::string& path) = 0;

  // Creates one folder level with default security; false when that fails.
  virtual bool CreateFolder(const std::string& path) = 0;

  // Opens an existing file for reading without sharing and reads up to `count` bytes from its start.
  virtual FileHead ReadFileHead(const std::string& path, size_t count) = 0;

  // True when a find-first-file search for `pattern` finds an entry (wildcards allowed).
  virtual bool FindFirst(const std::string& pattern) = 0;

  // Copies a file, replacing an existing destination; false when that fails.
  virtual bool CopyFileReplacing(const std::string& from, const std::string& to) = 0;

  // Moves a file onto `to`, replacing it, and waits until the move is on disk; false when that fails.
  virtual bool MoveFileReplacing(const std::string& from, const std::string& to) = 0;

  // Deletes a file; false when that fails.
  virtual bool RemoveFile(const std::string& path) = 0;

  // Reads the device description at `path` into `model`.
  virtual DocumentRead ReadDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) = 0;

  // Saves a device description model to `path` stamped with the version of the document already
  // there, replacing the file only once the new one is complete. False when that fails.
  virtual bool WriteDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) = 0;

  // Sends one line to the debugger output channel.
  virtual void DebugOutput(const std::string& text) = 0;
};

}  // namespace installer
