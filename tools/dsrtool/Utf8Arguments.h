// The program's command-line arguments as UTF-8 texts, whatever the system hands over.
#pragma once

#include <string>
#include <vector>

namespace dsrtool {

class Utf8Arguments {
 public:
  // Takes main's arguments. On Windows they are read again from the UTF-16 command line, since the
  // narrow ones are in the ANSI code page, which cannot hold every file name; elsewhere they are
  // taken as they are.
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int Count() const { return static_cast<int>(texts_.size()); }
  // The arguments in main's form, valid while this object lives.
  char** Values() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace dsrtool
