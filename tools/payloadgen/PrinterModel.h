// A simple printer model of one ink set on one medium at one resolution: inks as band-wise
// absorbers printed as independent halftone dots with dot gain, over the medium's reflectance and
// first-surface gloss. It gives the colour profiles their tables and the calibration data its
// measured ramps, so both tell the same story.
#pragma once

#include <array>

#include "Catalogue.h"

namespace payloadgen {

struct Lab {
  double L;
  double a;
  double b;
};

struct Xyz {
  double X;
  double Y;
  double Z;
};

// Coverage 0..1 of C, M, Y, K, Lc, Lm.
using Coverage = std::array<double, kModelChannels>;

class PrinterModel {
 public:
  // resolutionScale grows with the dots per area: more ink per area, more dot gain.
  PrinterModel(const InkSetDefinition& inkSet, const MediumDefinition& medium, const Resolution& resolution);

  // Absolute colour under D50 (the medium's white included).
  Xyz ToXyz(const Coverage& coverage) const;
  Lab ToLabAbsolute(const Coverage& coverage) const;
  // Colour relative to the medium's white, which maps to L* 100 (the profile's PCS values).
  Lab ToLabRelative(const Coverage& coverage) const;
  // Status T density of a print, read in the band in which `channel`'s ink absorbs most (the
  // visual density for black).
  double Density(const Coverage& coverage, int channel) const;
  // The white of the bare medium, absolute, D50.
  Xyz MediumWhite() const { return white_; }

  // CMYK (0..1) for a relative Lab colour: black generation from the grey component, then C, M, Y
  // solved with K fixed, then C, M and Y scaled down so that the total stays within `inkLimit`
  // (total area coverage, 0..4). Colours outside the gamut come out clipped.
  std::array<double, 4> Separate(const Lab& target, double inkLimit) const;

 private:
  std::array<double, 3> Reflectance(const Coverage& coverage) const;
  std::array<double, 3> SolveCmy(const Lab& target, double k, std::array<double, 3> start) const;
  Lab RelativeCmyk(const std::array<double, 3>& cmy, double k) const;
  std::array<double, 3> InitialCmy(const Lab& target) const;

  std::array<std::array<double, 3>, kModelChannels> density_;
  std::array<double, 3> paper_;
  double surface_;
  double dotGain_;
  Xyz white_;
};

double DeltaE(const Lab& x, const Lab& y);

}  // namespace payloadgen
