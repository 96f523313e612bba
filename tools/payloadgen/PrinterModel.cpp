/*
 * Predicts the colour of an ink mix on a medium and inverts that prediction to find the inks for a
 * colour. The forward path turns coverages into three band reflectances, then XYZ, then Lab,
 * relative either to D50 or to the bare medium. The inverse path, Separate, takes a linear density
 * estimate, refines it by iterating on the forward path, moves part of the grey to black and
 * scales the result to the ink limit. Both directions share the densities, dot gain and white that
 * the constructor derives once from ink set, medium and resolution.
 */
#include "PrinterModel.h"

#include <algorithm>
#include <cmath>

namespace payloadgen {

namespace {

// Linear red, green, blue bands to XYZ under D50 (the Bradford-adapted sRGB primaries).
constexpr double kBandToXyz[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                     {0.2225045, 0.7168786, 0.0606169},
                                     {0.0139322, 0.0971045, 0.7141733}};
constexpr Xyz kD50 = {0.9642, 1.0, 0.8249};

// The two branches meet at t = 216/24389, where both give 6/29. The straight part keeps the slope
// finite near black, where a cube root alone would become infinitely steep.
double LabF(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

Lab XyzToLab(const Xyz& xyz, const Xyz& white) {
  const double fx = LabF(xyz.X / white.X);
  const double fy = LabF(xyz.Y / white.Y);
  const double fz = LabF(xyz.Z / white.Z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Xyz BandsToXyz(const std::array<double, 3>& bands) {
  Xyz xyz{};
  xyz.X = kBandToXyz[0][0] * bands[0] + kBandToXyz[0][1] * bands[1] + kBandToXyz[0][2] * bands[2];
  xyz.Y = kBandToXyz[1][0] * bands[0] + kBandToXyz[1][1] * bands[1] + kBandToXyz[1][2] * bands[2];
  xyz.Z = kBandToXyz[2][0] * bands[0] + kBandToXyz[2][1] * bands[1] + kBandToXyz[2][2] * bands[2];
  return xyz;
}

// Solves m x = r for a 3 x 3 matrix; false when the matrix is (nearly) singular.
bool Solve3(const double m[3][3], const double r[3], double x[3]) {
  // Cramer's rule: each unknown is the determinant with its column replaced by r, divided by det.
  // On false, x is left as it was.
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return false;
  for (int column = 0; column < 3; ++column) {
    double t[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) t[i][j] = j == column ? r[i] : m[i][j];
    }
    const double d = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                     t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                     t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
    x[column] = d / det;
  }
  return true;
}

double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

}  // namespace

double DeltaE(const Lab& x, const Lab& y) {
  return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

PrinterModel::PrinterModel(const InkSetDefinition& inkSet, const MediumDefinition& medium, const Resolution& resolution)
    : paper_(medium.paper), surface_(medium.surface) {
  // Dots per area relative to 720 x 720 dpi: 0.5 at 360 x 720, 4 at 1440 x 1440.
  const double area = (resolution.scan / 720.0) * (resolution.feed / 720.0);
  // Each doubling of the dot area adds 3.5 % to the densities and, below, 5 % to the dot gain. At
  // 1440 x 1440, area is 4 and log2 is 2, so the factors are 1.07 and 1.10; at 360 x 720 they are
  // 0.965 and 0.95.
  const double scale = medium.spread * (1.0 + 0.035 * std::log2(area));
  for (int channel = 0; channel < kModelChannels; ++channel) {
    for (int band = 0; band < 3; ++band) density_[channel][band] = inkSet.density[channel][band] * scale;
  }
  dotGain_ = medium.dotGain * (1.0 + 0.05 * std::log2(area));
  // With no ink, Reflectance gives back paper_, so this white makes the bare medium L* 100, a* 0,
  // b* 0 in ToLabRelative.
  white_ = BandsToXyz(paper_);
}

std::array<double, 3> PrinterModel::Reflectance(const Coverage& coverage) const {
  std::array<double, 3> transmission = {1.0, 1.0, 1.0};
  for (int channel = 0; channel < kModelChannels; ++channel) {
    const double value = Clamp01(coverage[channel]);
    if (value <= 0.0) continue;
    // Parabolic dot gain, dotGain_ at 50 %; independent dots combine as a product of expectations.
    const double effective = Clamp01(value + 4.0 * dotGain_ * value * (1.0 - value));
    for (int band = 0; band < 3; ++band) {
      // The uncovered share passes all light, the covered share 10^-density. At effective coverage
      // 0.5 and density 1, the factor is 0.5 + 0.05 = 0.55.
      transmission[band] *= 1.0 - effective + effective * std::pow(10.0, -density_[channel][band]);
    }
  }
  std::array<double, 3> reflectance{};
  for (int band = 0; band < 3; ++band) {
    // Surface reflection isn't filtered by ink, so heavy coverage approaches surface_ rather than
    // zero.
    reflectance[band] = surface_ + (paper_[band] - surface_) * transmission[band];
  }
  return reflectance;
}

Xyz PrinterModel::ToXyz(const Coverage& coverage) const { return BandsToXyz(Reflectance(coverage)); }

Lab PrinterModel::ToLabAbsolute(const Coverage& coverage) const { return XyzToLab(ToXyz(coverage), kD50); }

Lab PrinterModel::ToLabRelative(const Coverage& coverage) const { return XyzToLab(ToXyz(coverage), white_); }

double PrinterModel::Density(const Coverage& coverage, int channel) const {
  const std::array<double, 3> reflectance = Reflectance(coverage);
  // Black has no single main band and is measured on luminance Y. Neither result subtracts the
  // medium, so bare paper shows its own density.
  if (channel == 3) return -std::log10(BandsToXyz(reflectance).Y);
  // The band in which the ink absorbs most: red for cyan, green for magenta, blue for yellow.
  int band = 0;
  for (int b = 1; b < 3; ++b) {
    if (density_[channel][b] > density_[channel][band]) band = b;
  }
  return -std::log10(reflectance[band]);
}

Lab PrinterModel::RelativeCmyk(const std::array<double, 3>& cmy, double k) const {
  return ToLabRelative({cmy[0], cmy[1], cmy[2], k, 0.0, 0.0});
}

std::array<double, 3> PrinterModel::InitialCmy(const Lab& target) const {
  // Invert the Lab colour to band reflectances, take densities over the medium and split them over
  // the solid densities of C, M and Y as if they added linearly.
  const double fy = (target.L + 16.0) / 116.0;
  const double fx = fy + target.a / 500.0;
  const double fz = fy - target.b / 200.0;
  // Undoes LabF, with the same switch point between cube and straight line.
  const auto inverse = [](double f) { return f * f * f > 216.0 / 24389.0 ? f * f * f : (116.0 * f - 16.0) * 27.0 / 24389.0; };
  const Xyz xyz = {inverse(fx) * white_.X, inverse(fy) * white_.Y, inverse(fz) * white_.Z};
  // Inverse of kBandToXyz; the two matrices must be changed together.
  constexpr double kXyzToBand[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                       {-0.9787684, 1.9161415, 0.0334540},
                                       {0.0719453, -0.2289914, 1.4052427}};
  double densities[3];
  for (int band = 0; band < 3; ++band) {
    const double reflectance = kXyzToBand[band][0] * xyz.X + kXyzToBand[band][1] * xyz.Y + kXyzToBand[band][2] * xyz.Z;
    // Colours outside the band range can give zero or negative reflectance; the floor keeps the
    // logarithm finite. Dividing by the paper makes the bare medium density 0.
    densities[band] = -std::log10(std::max(reflectance, 1e-4) / paper_[band]);
  }
  double m[3][3];
  for (int band = 0; band < 3; ++band) {
    for (int channel = 0; channel < 3; ++channel) m[band][channel] = density_[channel][band];
  }
  double cmy[3] = {0.3, 0.3, 0.3};
  if (!Solve3(m, densities, cmy)) return {0.3, 0.3, 0.3};
  // Only a starting point for SolveCmy, set at 80 % of the linear estimate: 0.5 becomes 0.4, and
  // 1.3 is clamped to 1.
  return {Clamp01(cmy[0] * 0.8), Clamp01(cmy[1] * 0.8), Clamp01(cmy[2] * 0.8)};
}

// Black stays fixed at k while C, M and Y move. For a target that can't be reached, the result is
// the closest mix found, not an error.
std::array<double, 3> PrinterModel::SolveCmy(const Lab& target, double k, std::array<double, 3> cmy) const {
  // Damped Gauss-Newton on the Lab error, the unknowns kept in 0..1.
  std::array<double, 3> best = cmy;
  double bestError = DeltaE(RelativeCmyk(cmy, k), target);
  for (int iteration = 0; iteration < 14 && bestError > 0.01; ++iteration) {
    const Lab here = RelativeCmyk(cmy, k);
    const double residual[3] = {target.L - here.L, target.a - here.a, target.b - here.b};
    double jacobian[3][3];
    for (int channel = 0; channel < 3; ++channel) {
      std::array<double, 3> moved = cmy;
      // The probe steps inwards from the nearer end. Reflectance clamps coverage to 0..1, so
      // stepping above 1 would change nothing and give a zero derivative.
      const double step = cmy[channel] > 0.5 ? -1e-4 : 1e-4;
      moved[channel] += step;
      const Lab there = RelativeCmyk(moved, k);
      jacobian[0][channel] = (there.L - here.L) / step;
      jacobian[1][channel] = (there.a - here.a) / step;
      jacobian[2][channel] = (there.b - here.b) / step;
    }
    double delta[3];
    if (!Solve3(jacobian, residual, delta)) break;
    double damping = 1.0;
    bool improved = false;
    // Tries the full step, then 1/2, 1/4 and 1/8, and accepts only a lower error, so an iteration
    // can't make the result worse.
    for (int attempt = 0; attempt < 4 && !improved; ++attempt, damping *= 0.5) {
      std::array<double, 3> next{};
      for (int channel = 0; channel < 3; ++channel) next[channel] = Clamp01(cmy[channel] + damping * delta[channel]);
      const double error = DeltaE(RelativeCmyk(next, k), target);
      if (error < bestError) {
        best = next;
        bestError = error;
        cmy = next;
        improved = true;
      }
    }
    // Another iteration would start from the same cmy and reject the same steps.
    if (!improved) break;
  }
  return best;
}

std::array<double, 4> PrinterModel::Separate(const Lab& target, double inkLimit) const {
  const std::array<double, 3> start = InitialCmy(target);
  const std::array<double, 3> chromatic = SolveCmy(target, 0.0, start);
  // Grey component replacement: black takes over from the common part of C, M and Y above 30 %.
  const double grey = std::min({chromatic[0], chromatic[1], chromatic[2]});
  // Black starts from zero at grey 0.3 and reaches 0.92 at grey 1. Grey 0.65 gives 0.5^1.15 *
  // 0.92, about 0.41.
  double k = grey > 0.3 ? std::pow((grey - 0.3) / 0.7, 1.15) * 0.92 : 0.0;
  // Very dark targets get at least 85 % black, even when the common grey part is small.
  if (target.L < 12.0) k = std::max(k, 0.85);
  std::array<double, 3> cmy = chromatic;
  if (k > 0.0) {
    std::array<double, 3> reduced{};
    // Just a guess that makes room for the black; SolveCmy then fits C, M and Y to the target
    // again with k in place.
    for (int channel = 0; channel < 3; ++channel) reduced[channel] = Clamp01(chromatic[channel] - 0.6 * k);
    cmy = SolveCmy(target, k, reduced);
  }
  const double total = cmy[0] + cmy[1] + cmy[2] + k;
  // The limit is a sum of coverages, 2.4 for 240 %. Black is kept and C, M and Y shrink by one
  // factor, which keeps their ratio: with k 0.8 and a CMY sum of 2.0, room is 1.6 and each is
  // multiplied by 0.8.
  if (total > inkLimit) {
    const double room = std::max(0.0, inkLimit - k);
    const double sum = cmy[0] + cmy[1] + cmy[2];
    if (sum > 0.0) {
      for (double& value : cmy) value *= room / sum;
    }
  }
  return {cmy[0], cmy[1], cmy[2], k};
}

}  // namespace payloadgen
