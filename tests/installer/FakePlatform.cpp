#include "FakePlatform.h"

#include <fstream>
#include <random>
#include <sstream>

#include "xmlio/DeviceSeriesIO.h"
#include "xmlio/Utf16.h"

namespace installer::testing {
namespace fs = std::filesystem;

namespace {

class FakeKey : public RegistryKey {
 public:
  explicit FakeKey(const std::map<std::string, FakePlatform::Value>& values) : values_(values) {}
  bool QueryValue(const std::string& name, size_t bufferSize, RegistryValue& value) override {
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.data.size() > bufferSize) return false;
    value.type = it->second.type;
    value.data = it->second.data;
    return true;
  }

 private:
  const std::map<std::string, FakePlatform::Value>& values_;
};

}  // namespace

void FakePlatform::SetString(RegistryRoot root, const std::string& key, const std::string& name, const std::string& text) {
  SetValue(root, key, name, kRegistryString, Utf16Bytes(text));
}

void FakePlatform::SetValue(RegistryRoot root, const std::string& key, const std::string& name, uint32_t type,
                            std::vector<uint8_t> data) {
  // A subkey implies its parents, as in the registry.
  for (size_t end = key.find('\\'); end != std::string::npos; end = key.find('\\', end + 1)) {
    registry[{root, key.substr(0, end)}];
  }
  registry[{root, key}][name] = {type, std::move(data)};
}

std::vector<uint8_t> FakePlatform::Utf16Bytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (const wchar_t unit : xmlio::Widen(text)) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>((unit >> 8) & 0xFF));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

fs::path FakePlatform::Local(const std::string& path) {
  std::string local = path;
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  return fs::path(local);
}

std::unique_ptr<RegistryKey> FakePlatform::OpenRegistryKey(RegistryRoot root, const std::string& path) {
  const auto it = registry.find({root, path});
  if (it == registry.end()) return nullptr;
  return std::make_unique<FakeKey>(it->second);
}

std::string FakePlatform::StringResource(int id) {
  const auto it = strings.find(id);
  return it == strings.end() ? std::string() : it->second;
}

ResourceLookup FakePlatform::LoadPayload(int id, std::string_view& bytes) {
  if (unloadableResources.count(id)) return ResourceLookup::kNotLoadable;
  const auto it = resources.find(id);
  if (it == resources.end()) return ResourceLookup::kNotFound;
  bytes = it->second;
  return ResourceLookup::kFound;
}

FileWrite FakePlatform::WriteFileReplacing(const std::string& path, std::string_view bytes) {
  const fs::path target = Local(path);
  std::error_code error;
  if (!fs::is_directory(target.parent_path(), error) || Locked(path) || fs::is_directory(target, error)) {
    return FileWrite::kCannotOpen;
  }
  if (failingWrites.count(path)) return FileWrite::kIoFailed;
  const fs::path temporary = target.string() + ".partial";
  WriteFile(temporary, std::string(bytes));
  fs::rename(temporary, target);
  return FileWrite::kWritten;
}

bool FakePlatform::HasFileAttributes(const std::string& path) {
  std::error_code error;
  return fs::exists(Local(path), error);
}

bool FakePlatform::CreateFolder(const std::string& path) {
  std::error_code error;
  return fs::create_directory(Local(path), error);
}

FileHead FakePlatform::ReadFileHead(const std::string& path, size_t count) {
  FileHead head;
  std::ifstream in(Local(path), std::ios::binary);
  if (!in || Locked(path) || fs::is_directory(Local(path))) return head;
  head.opened = true;
  std::string buffer(count, '\0');
  in.read(buffer.data(), static_cast<std::streamsize>(count));
  head.readOk = true;
  head.bytesRead = static_cast<size_t>(in.gcount());
  return head;
}

bool FakePlatform::FindFirst(const std::string& pattern) {
  std::error_code error;
  return fs::exists(Local(pattern), error);
}

bool FakePlatform::CopyFileReplacing(const std::string& from, const std::string& to) {
  if (Locked(from) || Locked(to)) return false;
  std::error_code error;
  return fs::copy_file(Local(from), Local(to), fs::copy_options::overwrite_existing, error);
}

bool FakePlatform::MoveFileReplacing(const std::string& from, const std::string& to) {
  if (Locked(from) || Locked(to) || failingMoves.count(to)) return false;
  std::error_code error;
  fs::rename(Local(from), Local(to), error);
  return !error;
}

bool FakePlatform::RemoveFile(const std::string& path) {
  if (Locked(path)) return false;
  std::error_code error;
  return fs::remove(Local(path), error);
}

DocumentRead FakePlatform::ReadDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) {
  xmlio::DeviceSeriesIO2 io(Local(path).string());
  if (Locked(path) || !io.Open()) return DocumentRead::kNotLoaded;
  return io.Read(model) ? DocumentRead::kRead : DocumentRead::kNotReadable;
}

bool FakePlatform::WriteDeviceDescription(const std::string& path, deviceseries::DeviceSeriesModel& model) {
  if (failingModelWrites.count(path) || Locked(path)) return false;
  xmlio::DeviceSeriesIO2 io(Local(path).string());
  return io.Write(model);
}

TemporaryFolder::TemporaryFolder() {
  std::random_device random;
  path_ = fs::temp_directory_path() / ("duravix-test-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string TemporaryFolder::WindowsPath() const {
  std::string text = path_.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text + "\\";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace installer::testing
