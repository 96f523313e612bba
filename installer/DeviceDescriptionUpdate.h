// Updating an installed device description with the package's, keeping the user's media.
#pragma once

#include <string>

#include "installer/PayloadWriter.h"
#include "installer/Platform.h"

namespace installer {

// Appended to an installed device description for the copy of the bytes it last had before the
// installer replaced it. The RIP does not take this name for a device description.
constexpr char kBackupSuffix[] = ".bak";

// Texts of the error lines of an update that stops, naming the installed description.
constexpr char kInstalledUnreadableText[] = "installed device description cannot be read, left unchanged.";
constexpr char kPackageUnreadableText[] = "package device description cannot be read back, left unchanged.";
constexpr char kCopyNotWrittenText[] = "copy of the package device description cannot be written, left unchanged.";
constexpr char kMergedNotSavedText[] = "merged device description cannot be saved, left unchanged.";
constexpr char kMergedNotPlacedText[] = "merged device description cannot be put in place, left unchanged.";

// Why an installed description is replaced by the package's without being merged.
enum class UnmergedReason {
  kNotXml,  // its bytes are not a well-formed XML document
  kShort,   // it is shorter than the installer reads to decide on an update
};

// Texts of the line naming an installed description of the user's that was replaced unmerged:
// "<target> error: <reason>; replaced by the package's, the old file kept as <name>.bak."
constexpr char kNotXmlText[] = "installed device description is not well-formed XML";
constexpr char kShortText[] = "installed device description is shorter than 1024 bytes";
constexpr char kReplacedUnmergedText[] = "; replaced by the package's, the old file kept as ";

// Writes the package's document (resource `resourceId`) over the installed description at `target`
// without merging, as one progress line. The bytes it replaces are kept in target + ".bak" unless
// they already are the package's document (then the backup keeps what an earlier run replaced);
// when they were kept, one more line names the description, `why` and the backup, since the user's
// media in it are now in the backup only. Nothing at `target`: the package's document goes in.
void ReplaceDeviceDescriptionUnmerged(PayloadWriter& writer, const std::string& target, int resourceId,
                                      UnmergedReason why);

// Updates the installed device description at `target` with the package's document (resource
// `resourceId`): the user's media are carried into the package's document, which replaces the
// installed one after its bytes are kept in target + ".bak". An installed description that already
// is what this would leave there (the package's document, or the merge this would write) is not
// replaced, so the backup keeps the user's own bytes. A file that is not XML is replaced by the
// package's document as ReplaceDeviceDescriptionUnmerged does. A folder or link at `target` is
// never replaced. Any step that fails leaves the installed file as it was and reports one error
// line. Returns true in every case.
bool UpdateDeviceDescription(Platform& platform, PayloadWriter& writer, const std::string& target, int resourceId);

}  // namespace installer
