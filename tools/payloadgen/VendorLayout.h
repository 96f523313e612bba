// The vendor's layout of the XML documents, made from what the format library's writer gives.
//
// The writer writes compact XML; the vendor's Windows tools write one element per line, indented by
// tabs, with CRLF line ends, and the device descriptions they deliver are of an older edition of the
// records, without the half-cut force fields. These steps only lay the writer's document out and
// leave those elements out: every name, order, value and escape in the result is the writer's own.
#pragma once

#include <string>
#include <string_view>

namespace payloadgen {

// One element per line, one tab of indent per level, CRLF after every line (the declaration's too);
// an element holding only text, or nothing, stays on one line. `compact` is a document as the
// writer gives it: an optional declaration, then one element, with no text between elements.
// Throws std::runtime_error on anything else (an unclosed or mismatched tag, mixed content).
std::string IndentLikeVendorTools(std::string_view compact);

// The device description as the vendor delivers it: every ModelInfo ends after bHalfCutFeature (the
// half-cut force limits came later) and no MediaInfo has nHalfCutForce; laid out as
// IndentLikeVendorTools does. Throws std::runtime_error as that does, and when a ModelInfo has no
// bHalfCutFeature to end at.
std::string DeliveredDeviceDescription(std::string_view compact);

}  // namespace payloadgen
