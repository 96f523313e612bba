// The package as the installer carries it: the string table and "BIN" resources of
// resources/payload.csv, with small stand-in bytes per resource, loaded into a FakePlatform.
#pragma once

#include <string>

#include "FakePlatform.h"

namespace installer::test {

// The stand-in bytes of resource `binId`.
std::string PayloadBytes(int binId);

// Fills the strings and resources of `platform` from the package table.
void LoadPackage(FakePlatform& platform);

// Registers a RIP installed at `installPath` under the local machine root.
void RegisterRip(FakePlatform& platform, const std::string& installPath);

}  // namespace installer::test
