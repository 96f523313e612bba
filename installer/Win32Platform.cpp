#include "installer/Win32Platform.h"

#include "installer/Win32.h"
#include "xmlio/DeviceSeriesIO.h"
#include "xmlio/Utf16.h"

namespace installer {
namespace {

using xmlio::Widen;

class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(win32::UniqueKey key) : key_(std::move(key)) {}

  bool QueryValue(const std::string& name, size_t bufferSize, RegistryValue& value) override {
    // Two spare zero bytes after the buffer end any text, so a value that fills the buffer
    // exactly is taken whole rather than cut or overrun.
    std::vector<uint8_t> buffer(bufferSize + 2, 0);
    DWORD size = static_cast<DWORD>(bufferSize);
    DWORD type = 0;
    if (!win32::CheckCode(RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, &type, buffer.data(), &size))) {
      return false;
    }
    value.type = type;
    value.data.assign(buffer.begin(), buffer.begin() + size);
    return true;
  }

 private:
  win32::UniqueKey key_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Platform::OpenRegistryKey(RegistryRoot root, const std::string& path) {
  if (root == RegistryRoot::kNone) return nullptr;
  // A 32-bit RIP records itself in the 32-bit view of the local machine root.
  const HKEY rootKey = root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const REGSAM access = KEY_READ | (root == RegistryRoot::kLocalMachine ? KEY_WOW64_32KEY : 0);
  win32::UniqueKey key;
  if (!win32::CheckCode(RegOpenKeyExW(rootKey, Widen(path).c_str(), 0, access, key.put()))) return nullptr;
  return std::make_unique<Win32RegistryKey>(std::move(key));
}

std::string Win32Platform::StringResource(int id) {
  // With a zero buffer size LoadStringW hands out a pointer into the resource itself.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return {};
  return xmlio::Narrow(std::wstring_view(text, static_cast<size_t>(length)));
}

ResourceLookup Win32Platform::LoadPayload(int id, std::string_view& bytes) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"BIN");
  if (!resource) return ResourceLookup::kNotFound;
  const HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return ResourceLookup::kNotLoadable;
  bytes = std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, resource));
  return ResourceLookup::kFound;
}

FileWrite Win32Platform::WriteFileReplacing(const std::string& path, std::string_view bytes) {
  const std::wstring target = Widen(path);
  const std::wstring temporary = Widen(path + ".partial");
  win32::UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return FileWrite::kCannotOpen;
  bool written = true;
  for (size_t offset = 0; written && offset < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - offset, 1u << 30));
    DWORD done = 0;
    // A full disk can end a write early with success and a short count.
    written = WriteFile(file.get(), bytes.data() + offset, chunk, &done, nullptr) && done == chunk;
    offset += chunk;
  }
  written = written && FlushFileBuffers(file.get());
  file.reset();
  if (!written) {
    DeleteFileW(temporary.c_str());
    return FileWrite::kIoFailed;
  }
  // The target changes only here, in one step; a target held open or read-only refuses it.
  if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return FileWrite::kCannotOpen;
  }
  return FileWrite::kWritten;
}

bool Win32Platform::HasFileAttributes(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Platform::CreateFolder(const std::string& path) {
  return static_cast<bool>(win32::CheckLastError(CreateDirectoryW(Widen(path).c_str(), nullptr)));
}

FileHead Win32Platform::ReadFileHead(const std::string& path, size_t count) {
  FileHead head;
  win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return head;
  head.opened = true;
  std::vector<char> buffer(count);
  DWORD read = 0;
  head.readOk = ReadFile(file.get(), buffer.data(), static_cast<DWORD>(count), &read, nullptr) != FALSE;
  head.bytesRead = read;
  return head;
}

bool Win32Platform::FindFirst(const std::string& pattern) {
  WIN32_FIND_DATAW data;
  const win32::UniqueFind search(FindFirstFileW(Widen(pattern).c_str(), &data));
  return static_cast<bool>(search);
}

bool Win32Platform::CopyFileReplacing(const std::string& from, const std::string& to) {
  return static_cast<bool>(win32::CheckLastError(CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE)));
}

bool Win32Platform::MoveFileReplacing(const std::string& from, const std::string& to) {
  return static_cast<bool>(win32::CheckLastError(
      MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)));
}

bool Win32Platform::RemoveFile(const std::string& path) {
  return static_cast<bool>(win32::CheckLastError(DeleteFileW(Widen(path).c_str())));
}

DocumentRead Win32Platform::ReadDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) {
  xmlio::DeviceSeriesIO2 io(path);
  if (!io.Open()) return DocumentRead::kNotLoaded;
  return io.Read(model) ? DocumentRead::kRead : DocumentRead::kNotReadable;
}

bool Win32Platform::WriteDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) {
  xmlio::DeviceSeriesIO2 io(path);
  return io.Write(model);
}

void Win32Platform::DebugOutput(const std::string& text) { OutputDebugStringW(Widen(text).c_str()); }

}  // namespace installer
