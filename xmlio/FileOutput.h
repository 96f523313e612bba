// Writing a file so that the previous file of that name survives every failure: the bytes go to a
// temporary file beside the target, which replaces the target only once it is complete and on disk.
#pragma once

#include <string>

#include "xmlio/XmlWriter.h"

namespace xmlio {

class ReplacingFileSink : public OutputSink {
 public:
  // Creates the temporary file (target + ".saving"); throws std::runtime_error when it cannot.
  explicit ReplacingFileSink(std::string target);
  // Removes the temporary file unless Commit succeeded; the target stays as it was.
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  // Appends bytes to the temporary file; throws std::runtime_error on a failed or short write.
  void Write(const char* data, size_t size) override;

  // Flushes the temporary file to disk and moves it onto the target, replacing it.
  // Throws std::runtime_error when that fails; the target is then unchanged.
  void Commit();

 private:
  void Close() noexcept;

  std::string target_;
  std::string temporary_;
#ifdef _WIN32
  void* handle_;
#else
  int fd_;
#endif
  bool committed_ = false;
};

}  // namespace xmlio
