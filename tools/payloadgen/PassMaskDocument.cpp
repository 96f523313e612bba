// The pass-mask document: a little-endian binary table of the pass masks that the permission sets
// of the device description name by nPassmaskIndex. Format in resources/README.md.
#include <stdexcept>

#include "Documents.h"

namespace payloadgen {

namespace {

// The fields before the name take 32 bytes and the name another 32. A record header is likewise 16
// bytes plus a 32-byte name. Adding a field means changing these sizes too.
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kRecordHeaderSize = 48;

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Writes a fixed field padded with zeros. The text must be shorter than the field, so at least one
// zero byte ends it: a 32-byte field takes up to 31 bytes.
void PutText(std::string& out, const std::string& text, size_t size) {
  if (text.size() >= size) throw std::runtime_error("name too long for the pass-mask document: " + text);
  out += text;
  out.append(size - text.size(), '\0');
}

// Overwrites four bytes already in the buffer, lowest byte first; it doesn't extend the string.
void Set32(std::string& out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string WritePassMaskDocument(const VariantData& v) {
  std::string out;
  out += "DXPM";
  Put16(out, 1);  // version 1.0
  Put16(out, 0);
  Put32(out, kHeaderSize);
  Put32(out, static_cast<uint32_t>(v.passMasks.size()));
  Put32(out, static_cast<uint32_t>(v.definition->nozzles));
  Put32(out, static_cast<uint32_t>(v.definition->nozzleResolution));
  Put32(out, kHeaderSize);  // offset of the first record
  Put32(out, 0);            // file size, set at the end
  PutText(out, v.definition->name, 32);
  for (const PassMaskData& mask : v.passMasks) {
    const uint32_t cells = static_cast<uint32_t>(mask.width * mask.height);
    // Rounds up to whole bytes: 10 cells need 2 bytes per plane.
    const uint32_t planeBytes = (cells + 7) / 8;
    Put32(out, static_cast<uint32_t>(mask.index));
    Put16(out, static_cast<uint32_t>(mask.passes));
    Put16(out, (mask.bidirectional ? 1u : 0u) | (mask.feathered ? 2u : 0u));
    Put16(out, static_cast<uint32_t>(mask.width));
    Put16(out, static_cast<uint32_t>(mask.height));
    Put32(out, planeBytes);
    PutText(out, mask.name, kRecordHeaderSize - 16);
    // One bit plane per pass. A cell sets its bit only in the plane of the pass it belongs to, so
    // the planes of a mask never overlap.
    for (int pass = 0; pass < mask.passes; ++pass) {
      std::string plane(planeBytes, '\0');
      for (uint32_t cell = 0; cell < cells; ++cell) {
        // Lowest bit first: cell 10 is bit 2 of byte 1. passOfCell needs an entry for each of the
        // width * height cells.
        if (mask.passOfCell[cell] == pass) plane[cell / 8] = static_cast<char>(plane[cell / 8] | (1 << (cell % 8)));
      }
      out += plane;
    }
  }
  // The total is known only after the last record; 28 is the offset of the zero written for it
  // above.
  Set32(out, 28, static_cast<uint32_t>(out.size()));
  return out;
}

}  // namespace payloadgen
