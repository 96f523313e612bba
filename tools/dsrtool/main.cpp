// dsrtool: checks, rewrites and lists device description documents (.dsr).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/MediaMerge.h"
#include "tools/dsrtool/Utf8Arguments.h"
#include "xmlio/DeviceSeriesIO.h"

namespace {

using deviceseries::DeviceSeriesModel;
using xmlio::DeviceSeriesIO2;

// The text with its control characters written as \xHH, so that a message stays on one line
// whatever file name or element text it quotes.
std::string OneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
    } else {
      line += c;
    }
  }
  return line;
}

// Reports a failure as one line on stderr and gives the exit code 1. A reason that starts with the
// path already says where ("PATH:LINE:COLUMN: message") and is printed as it is.
int Fail(const std::string& path, const std::string& reason) {
  const bool placed = reason.compare(0, path.size() + 1, path + ":") == 0;
  std::cerr << OneLine("dsrtool: " + (placed ? reason : path + ": " + reason)) << "\n";
  return 1;
}

// Reads `path` as the installer does; on failure prints the reason and returns false. `version`,
// when given, receives the document's version number.
bool ReadModel(const std::string& path, DeviceSeriesModel& model, int32_t* version = nullptr) {
  DeviceSeriesIO2 io(path);
  if (io.Read(model)) {
    if (version) *version = io.GetVersionNumber();
    return true;
  }
  Fail(path, io.LastError().empty() ? "cannot be read" : io.LastError());
  return false;
}

int Check(const std::string& path) {
  DeviceSeriesModel model;
  return ReadModel(path, model) ? 0 : 1;
}

int Roundtrip(const std::string& input, const std::string& output) {
  DeviceSeriesModel model;
  // The parsed input is released before writing: only the model is kept.
  if (!ReadModel(input, model)) return 1;
  DeviceSeriesIO2 io(output);
  if (!io.Write(model)) return Fail(output, io.LastError());
  return 0;
}

// What installing PACKAGE over INSTALLED gives: the package's document with the user's media carried
// over and the calibration lists trimmed, stamped with the package's version as the installer's save
// stamps it.
int Merge(const std::string& installedPath, const std::string& packagePath, const std::string& output) {
  DeviceSeriesModel installed;
  DeviceSeriesModel package;
  int32_t packageVersion = 0;
  if (!ReadModel(installedPath, installed) || !ReadModel(packagePath, package, &packageVersion)) return 1;
  try {
    deviceseries::MergeInstalledMedia(installed, package);
  } catch (const std::exception& error) {
    return Fail(output, error.what());
  }
  DeviceSeriesIO2 io(output);
  if (!io.Save(package, io.StampedVersion(packageVersion))) return Fail(output, io.LastError());
  return 0;
}

int Media(const std::string& path) {
  DeviceSeriesModel model;
  if (!ReadModel(path, model)) return 1;
  std::string out;
  for (int32_t i = 0; i < model.aMediaInfoList.GetSize(); ++i) {
    const deviceseries::MediaInfo& media = model.aMediaInfoList[i];
    out += std::to_string(i) + (media.bVisibleMedia ? " visible " : " hidden ") + OneLine(media.strMediaName[0]) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  dsrtool::Utf8Arguments utf8(argc, argv);
  argc = utf8.Count();
  argv = utf8.Values();
  CLI::App app{"Checks, rewrites and lists device description documents (.dsr)."};
  app.require_subcommand(1);
  std::string file, input, output;

  CLI::App* check = app.add_subcommand("check", "Read FILE as the installer does; exit 1 with the reason if it does not read");
  check->add_option("FILE", file, "device description document")->required();

  CLI::App* roundtrip = app.add_subcommand("roundtrip", "Read IN and save it to OUT (OUT keeps the version of a document already there)");
  roundtrip->add_option("IN", input, "device description to read")->required();
  roundtrip->add_option("OUT", output, "file to write")->required();

  std::string installed, package;
  CLI::App* merge = app.add_subcommand("merge", "Write to OUT what the installer makes of INSTALLED when it installs PACKAGE");
  merge->add_option("INSTALLED", installed, "device description the RIP holds")->required();
  merge->add_option("PACKAGE", package, "device description of the package")->required();
  merge->add_option("OUT", output, "file to write")->required();

  CLI::App* media = app.add_subcommand("media", "List the media of FILE: index, visible or hidden, English name");
  media->add_option("FILE", file, "device description document")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << "dsrtool: " << error.what() << "\n\n" << app.help();
    return 2;
  }

  if (*check) return Check(file);
  if (*roundtrip) return Roundtrip(input, output);
  if (*merge) return Merge(installed, package, output);
  if (*media) return Media(file);
  return 2;
}
