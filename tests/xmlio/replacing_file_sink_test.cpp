// The replacing file sink: what it refuses to replace, the temporary file it never lets anyone else
// choose, the permissions a replaced file keeps, and that a failed save changes nothing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseriesio/DeviceSeriesIO.h"
#include "support/Documents.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"
#include "xmlio/ReplacingFileSink.h"

namespace {

namespace fs = std::filesystem;
using deviceseries::DeviceSeriesModel;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::SmallDisk;
using testsupport::TempFolder;
using xmlio::DeviceSeriesIO2;
using xmlio::ReplacingFileSink;
using xmlio::SaveError;

const std::string kOld = "the previous contents\n";
const std::string kNew = "<?xml version=\"1.0\"?><new/>";

// Saves `bytes` to `target` through the sink; "" on success, else the error message.
std::string Save(const std::string& target, const std::string& bytes, ReplacingFileSink::NameSource names = {}) {
  try {
    ReplacingFileSink sink(target, std::move(names));
    sink.Write(bytes.data(), bytes.size());
    sink.Commit();
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Names that come out of a list in turn, then repeat the last one.
ReplacingFileSink::NameSource Names(std::vector<std::string> names) {
  auto next = std::make_shared<size_t>(0);
  return [names = std::move(names), next]() {
    const std::string& name = names[*next < names.size() ? *next : names.size() - 1];
    ++*next;
    return name;
  };
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// Makes a listening Unix socket at `path`; the descriptor stays open for the test's lifetime.
bool MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

TEST(ReplacingFileSink, WritesANewFileAndReplacesARegularOne) {
  TempFolder folder;
  const std::string target = folder.Path("out.dsr");
  ASSERT_EQ(Save(target, kNew), "");
  EXPECT_EQ(ReadFile(target), kNew);
  ASSERT_EQ(Save(target, kNew + "again"), "");
  EXPECT_EQ(ReadFile(target), kNew + "again");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.dsr"});
  // A relative target has its temporary file in the working folder, beside it.
  const std::string previous = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
  EXPECT_EQ(Save("relative.dsr", kNew), "");
  ASSERT_EQ(::chdir(previous.c_str()), 0);
  EXPECT_EQ(ReadFile(folder.Path("relative.dsr")), kNew);
}

TEST(ReplacingFileSink, TemporaryIsFreshlyNamedBesideTheTarget) {
  TempFolder folder;
  const std::string target = folder.Path("out.dsr");
  ReplacingFileSink first(target);
  ReplacingFileSink second(target);
  EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
  for (const ReplacingFileSink* sink : {&first, &second}) {
    EXPECT_EQ(sink->TemporaryPath().rfind(folder.Path(".out.dsr.saving-"), 0), 0u) << sink->TemporaryPath();
    EXPECT_EQ(sink->TemporaryPath().size(), folder.Path(".out.dsr.saving-").size() + 16);
  }
  // A name near the system's limit of 255 bytes still leaves room for the temporary's.
  const std::string longTarget = folder.Path(std::string(250, 'n'));
  EXPECT_EQ(Save(longTarget, kNew), "");
  EXPECT_EQ(ReadFile(longTarget), kNew);
}

// Whatever sits under a name the temporary file might take (planted by someone guessing the name)
// is neither opened, followed, nor removed: the sink steps to another name.
TEST(ReplacingFileSink, NothingPlantedUnderATemporaryNameIsUsed) {
  struct Case {
    const char* what;
    std::function<void(const std::string& planted, const TempFolder& folder)> plant;
  };
  const Case cases[] = {
      {"link to a file", [](const std::string& planted, const TempFolder& folder) {
         ASSERT_EQ(::symlink(folder.Path("victim").c_str(), planted.c_str()), 0);
       }},
      {"dangling link", [](const std::string& planted, const TempFolder& folder) {
         ASSERT_EQ(::symlink(folder.Path("created-by-a-follower").c_str(), planted.c_str()), 0);
       }},
      {"link to a folder", [](const std::string& planted, const TempFolder& folder) {
         ASSERT_EQ(::symlink(folder.Path().c_str(), planted.c_str()), 0);
       }},
      {"pipe", [](const std::string& planted, const TempFolder&) { ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); }},
      {"file", [](const std::string& planted, const TempFolder&) {
         ASSERT_EQ(::link((planted.substr(0, planted.rfind('/')) + "/victim").c_str(), planted.c_str()), 0);
       }},
      {"folder", [](const std::string& planted, const TempFolder&) { ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0); }},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Path("out.dsr");
    folder.Write("out.dsr", kOld);
    folder.Write("victim", "victim's bytes");
    const std::string planted = folder.Path(".out.dsr.saving-guessed");
    c.plant(planted, folder);
    const mode_t plantedMode = ModeOf(planted);
    const std::vector<std::string> before = folder.Entries();

    std::string temporary;
    {
      ReplacingFileSink sink(target, Names({"guessed", "guessed", "free"}));
      temporary = sink.TemporaryPath();
      sink.Write(kNew.data(), kNew.size());
      sink.Commit();
    }
    EXPECT_EQ(temporary, folder.Path(".out.dsr.saving-free")) << c.what;
    EXPECT_EQ(ReadFile(target), kNew) << c.what;
    EXPECT_EQ(ReadFile(folder.Path("victim")), "victim's bytes") << c.what;
    EXPECT_EQ(ModeOf(planted), plantedMode) << c.what;
    EXPECT_EQ(folder.Entries(), before) << c.what;

    // When every name it tries is taken, the save fails and changes nothing.
    const std::string error = Save(target, "other", Names({"guessed"}));
    EXPECT_NE(error.find("cannot save " + target + ": "), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("every name tried is taken"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(target), kNew) << c.what;
    EXPECT_EQ(ReadFile(folder.Path("victim")), "victim's bytes") << c.what;
    EXPECT_EQ(folder.Entries(), before) << c.what;
  }
}

// A target that exists and is not a regular file is refused before anything is written, through the
// sink and through the document frame, with a reason naming the target. A link is refused too, and
// the file it points to stays as it was.
TEST(ReplacingFileSink, RefusesTargetsThatAreNotRegularFiles) {
  struct Case {
    const char* what;
    std::function<bool(const std::string& target, const TempFolder& folder)> make;  // false: cannot be made here
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const std::string& t, const TempFolder&) { return ::mkdir(t.c_str(), 0700) == 0; }, "it is a folder"},
      {"pipe", [](const std::string& t, const TempFolder&) { return ::mkfifo(t.c_str(), 0600) == 0; },
       "it is a pipe, not a regular file"},
      {"socket", [](const std::string& t, const TempFolder&) { return MakeSocket(t); }, "it is a socket, not a regular file"},
      // A character device of our own (the numbers of /dev/null), never the system's node.
      {"character device", [](const std::string& t, const TempFolder&) { return ::mknod(t.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "it is a device, not a regular file"},
      {"link to a file",
       [](const std::string& t, const TempFolder& folder) { return ::symlink(folder.Path("pointed").c_str(), t.c_str()) == 0; },
       "it is a symbolic link; give the path of the file it points to"},
      {"dangling link",
       [](const std::string& t, const TempFolder& folder) { return ::symlink(folder.Path("nothing").c_str(), t.c_str()) == 0; },
       "it is a symbolic link; give the path of the file it points to"},
      {"link to a folder",
       [](const std::string& t, const TempFolder& folder) { return ::symlink(folder.Path().c_str(), t.c_str()) == 0; },
       "it is a symbolic link; give the path of the file it points to"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("pointed", kOld);
    const std::string target = folder.Path("out.dsr");
    if (!c.make(target, folder)) {
      std::cout << "[  SKIPPED ] " << c.what << ": cannot be made here (" << std::strerror(errno) << ")\n";
      continue;
    }
    const mode_t mode = ModeOf(target);
    const std::vector<std::string> before = folder.Entries();

    EXPECT_EQ(Save(target, kNew), "cannot save " + target + ": " + c.reason) << c.what;

    DeviceSeriesModel model;
    DeviceSeriesIO2 io(target);
    EXPECT_FALSE(io.Write(model)) << c.what;
    EXPECT_EQ(io.LastError(), "cannot save " + target + ": " + c.reason) << c.what;

    EXPECT_EQ(ModeOf(target), mode) << c.what;
    EXPECT_EQ(ReadFile(folder.Path("pointed")), kOld) << c.what;
    EXPECT_FALSE(FileExists(folder.Path("nothing"))) << c.what;
    EXPECT_EQ(folder.Entries(), before) << c.what;
  }
}

// The target is looked at again right before it is replaced: a link put in its place while the file
// was written is not replaced, and the file it points to stays as it was.
TEST(ReplacingFileSink, TargetThatBecomesALinkMeanwhileIsNotReplaced) {
  TempFolder folder;
  const std::string target = folder.Write("out.dsr", kOld);
  folder.Write("pointed", "pointed's bytes");
  {
    ReplacingFileSink sink(target);
    sink.Write(kNew.data(), kNew.size());
    ASSERT_EQ(::unlink(target.c_str()), 0);
    ASSERT_EQ(::symlink(folder.Path("pointed").c_str(), target.c_str()), 0);
    try {
      sink.Commit();
      ADD_FAILURE() << "the link was replaced";
    } catch (const SaveError& error) {
      EXPECT_EQ(error.step(), SaveError::Step::kTarget);
      EXPECT_STREQ(error.what(), ("cannot save " + target + ": it is a symbolic link; give the path of the file it points to").c_str());
    }
  }
  EXPECT_EQ(ModeOf(target) & S_IFMT, static_cast<mode_t>(S_IFLNK));
  EXPECT_EQ(ReadFile(folder.Path("pointed")), "pointed's bytes");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.dsr", "pointed"}));
}

// A fixed temporary name (a caller that must find what a run cut short left behind): a plain file
// left under it is removed first; anything else there (a link, a folder, a pipe) is left as it is,
// nothing is written through it and the error names it; a read-only target can be refused.
TEST(ReplacingFileSink, FixedTemporaryNameRemovesALeftoverFirst) {
  TempFolder folder;
  const std::string target = folder.Write("out.dsr", kOld);
  folder.Write("victim", "victim's bytes");
  const std::string fixed = folder.Path("out.dsr.partial");
  struct Blocker {
    const char* name;
    std::function<bool(const std::string&)> plant;
    const char* reason;
  };
  const Blocker blockers[] = {
      {"link to a file", [&](const std::string& p) { return ::symlink(folder.Path("victim").c_str(), p.c_str()) == 0; },
       "it is a symbolic link"},
      {"link to nothing", [&](const std::string& p) { return ::symlink(folder.Path("nothing").c_str(), p.c_str()) == 0; },
       "it is a symbolic link"},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0; }, "it is a folder"},
      {"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644) == 0; }, "it is a pipe"},
  };
  for (const Blocker& blocker : blockers) {
    SCOPED_TRACE(blocker.name);
    ASSERT_TRUE(blocker.plant(fixed));
    try {
      ReplacingFileSink sink(xmlio::SystemFileSystem(), target, {fixed, true, {}});
      ADD_FAILURE() << "a temporary was made past what is in the way";
    } catch (const SaveError& error) {
      EXPECT_EQ(error.step(), SaveError::Step::kCreate);
      EXPECT_NE(std::string(error.what()).find(fixed + " is in the way (" + blocker.reason), std::string::npos) << error.what();
    }
    struct stat status;
    EXPECT_EQ(::lstat(fixed.c_str(), &status), 0) << "what was in the way is gone";
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(ReadFile(folder.Path("victim")), "victim's bytes");
    EXPECT_FALSE(FileExists(folder.Path("nothing")));
    fs::remove(fixed);
  }

  folder.Write("out.dsr.partial", "cut short");
  {
    ReplacingFileSink sink(xmlio::SystemFileSystem(), target, {fixed, true, {}});
    EXPECT_EQ(sink.TemporaryPath(), fixed);
    EXPECT_TRUE(sink.ReplacesAFile());
    sink.Write(kNew.data(), kNew.size());
    sink.Commit();
  }
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(ReadFile(folder.Path("victim")), "victim's bytes");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.dsr", "victim"}));

  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  try {
    ReplacingFileSink sink(xmlio::SystemFileSystem(), target, {fixed, true, {}});
    ADD_FAILURE() << "a read-only target was accepted";
  } catch (const SaveError& error) {
    EXPECT_EQ(error.step(), SaveError::Step::kTarget);
    EXPECT_STREQ(error.what(), ("cannot save " + target + ": it is read-only").c_str());
  }
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.dsr", "victim"}));
}

TEST(ReplacingFileSink, ReplacedFileKeepsItsPermissions) {
  const mode_t umaskWas = ::umask(022);
  for (const mode_t mode : {0600, 0640, 0444, 0755}) {
    TempFolder folder;
    const std::string target = folder.Write("out.dsr", kOld);
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_EQ(Save(target, kNew), "");
    EXPECT_EQ(ModeOf(target), S_IFREG | mode) << std::oct << mode;
    EXPECT_EQ(ReadFile(target), kNew);
  }
  // Set-id bits are not carried over; a new file is made like any other.
  TempFolder folder;
  const std::string setId = folder.Write("setid.dsr", kOld);
  ASSERT_EQ(::chmod(setId.c_str(), 04755), 0);
  ASSERT_EQ(Save(setId, kNew), "");
  EXPECT_EQ(ModeOf(setId), S_IFREG | 0755);
  ASSERT_EQ(Save(folder.Path("new.dsr"), kNew), "");
  EXPECT_EQ(ModeOf(folder.Path("new.dsr")), S_IFREG | 0644);
  ::umask(umaskWas);
}

TEST(ReplacingFileSink, ReplacedFileKeepsItsOwnerWhenRunAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  TempFolder folder;
  const std::string target = folder.Write("out.dsr", kOld);
  ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
  ASSERT_EQ(Save(target, kNew), "");
  struct stat status;
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
}

// Every way a save can fail leaves the target byte for byte as it was and no temporary behind, and
// the message names the target the caller gave, never the temporary file.
TEST(ReplacingFileSink, FailureLeavesTheTargetAndNoTemporary) {
  TempFolder folder;
  const std::string target = folder.Write("out.dsr", kOld);
  // Abandoned: written but never committed (an exception on the way).
  {
    ReplacingFileSink sink(target);
    sink.Write(kNew.data(), kNew.size());
    EXPECT_TRUE(FileExists(sink.TemporaryPath()));
  }
  EXPECT_EQ(ReadFile(target), kOld);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.dsr"});

  // No folder to put the temporary in.
  const std::string missing = folder.Path("missing/out.dsr");
  std::string error = Save(missing, kNew);
  EXPECT_EQ(error, "cannot save " + missing + ": cannot create a temporary file beside it: No such file or directory");
  // A file where a folder should be.
  const std::string underFile = folder.Path("out.dsr/inside.dsr");
  error = Save(underFile, kNew);
  EXPECT_EQ(error, "cannot save " + underFile + ": Not a directory");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.dsr"});
  EXPECT_EQ(ReadFile(target), kOld);
}

TEST(ReplacingFileSink, FullDiskLeavesTheTargetAndNoTemporary) {
  SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const std::string target = disk.Path("out.dsr");
  {
    std::ofstream out(target, std::ios::binary);
    out << kOld;
  }
  const std::string tooBig(256 * 1024, 'x');
  const std::string error = Save(target, tooBig);
  EXPECT_EQ(error, "cannot save " + target + ": cannot write: No space left on device");
  EXPECT_EQ(ReadFile(target), kOld);

  // Through the frame: a document too big for the disk.
  DeviceSeriesModel model;
  model.aMediaInfoList.SetSize(200);
  DeviceSeriesIO2 io(target);
  EXPECT_FALSE(io.Write(model));
  EXPECT_EQ(io.LastError(), "cannot save " + target + ": cannot write: No space left on device");
  EXPECT_EQ(ReadFile(target), kOld);

  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(disk.Path())) entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"out.dsr"});
}

}  // namespace
