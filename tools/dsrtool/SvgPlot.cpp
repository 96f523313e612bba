/*
 * Draws a line plot as a self-contained SVG string for an HTML page. FittedAxis turns measured
 * values into an axis with round ends, and RenderPlot maps the points of each series through two
 * scaling functions onto a fixed plot area. The parts are appended in painting order, since later
 * SVG elements cover earlier ones: title, grid and labels, frame, then the series with their
 * legend. Titles, labels and colours pass through EscapeHtml before they enter the markup.
 */
#include "tools/dsrtool/SvgPlot.h"

#include <algorithm>
#include <cmath>

#include "tools/dsrtool/HtmlWriter.h"

namespace dsrtool {

namespace {

constexpr double kWidth = 250, kHeight = 170;  // the plot area
constexpr double kLeft = 46, kTop = 20, kBottom = 34, kLegend = 110;

// A round step that cuts `span` into about five parts: 1, 2 or 5 times a power of ten.
double TickStep(double span) {
  // The span must be positive for the logarithm; both callers see to that. A span of 100 gives raw
  // 20, power 10 and unit 2, so a step of 20. The rounding yields between about 4 and 9 parts.
  const double raw = span / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double unit = raw / power;
  return (unit < 1.5 ? 1.0 : unit < 3.5 ? 2.0 : unit < 7.5 ? 5.0 : 10.0) * power;
}

// The relative luminance of "#rrggbb", 0 to 1.
double Luminance(const std::string& colour) {
  // Text of another length counts as black, and a character that is no hex digit counts as 0.
  // Yellow, "#ffff00", gives 0.2126 + 0.7152 = 0.9278, above the 0.8 at which RenderPlot treats a
  // colour as pale.
  if (colour.size() != 7) return 0.0;
  const auto digit = [&](size_t at) {
    const char c = colour[at];
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
  };
  const auto channel = [&](size_t at) { return (digit(at) * 16 + digit(at + 1)) / 255.0; };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

}  // namespace

// The low and high passed in are the least range shown; values can only widen it. From 0 to 100
// with a value of 103 the step is 20 and the axis ends at 120.
PlotAxis FittedAxis(std::string title, const std::vector<double>& values, double low, double high) {
  for (const double value : values) {
    // Values far beyond anything measured would flatten every other line; they are left at the edge.
    if (!std::isfinite(value) || std::fabs(value) > 1e6) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  if (!(high > low)) high = low + 1.0;
  const double step = TickStep(high - low);
  return {std::move(title), std::floor(low / step) * step, std::ceil(high / step) * step};
}

std::string RenderPlot(const Plot& plot) {
  double width = kWidth, height = kHeight;
  PlotAxis x = plot.x, y = plot.y;
  // An empty, reversed or non-finite range becomes 0 to 1, because px and py divide by it.
  if (!(x.high > x.low) || !std::isfinite(x.high - x.low)) x.low = 0, x.high = 1;
  if (!(y.high > y.low) || !std::isfinite(y.high - y.low)) y.low = 0, y.high = 1;
  if (plot.square) {
    // One scale on both axes: the narrower range grows around its middle.
    const double span = std::max(x.high - x.low, y.high - y.low);
    // For x 0 to 10 and y 0 to 4 the span is 10, so y becomes -3 to 7 around its middle of 2.
    const double xm = (x.low + x.high) / 2, ym = (y.low + y.high) / 2;
    x.low = xm - span / 2, x.high = xm + span / 2, y.low = ym - span / 2, y.high = ym + span / 2;
    width = height = kHeight;
  }
  const auto px = [&](double v) { return kLeft + (std::clamp(v, x.low, x.high) - x.low) / (x.high - x.low) * width; };
  // SVG y grows downwards, so the axis is flipped: y.low lands at 190 and y.high at 20. Clamping
  // holds outlying values at the edge of the plot.
  const auto py = [&](double v) { return kTop + height - (std::clamp(v, y.low, y.high) - y.low) / (y.high - y.low) * height; };
  const double totalWidth = kLeft + width + 10 + kLegend;
  // Legend rows are 14 high; from 14 series on (20 + 196 + 10 = 226 against 224) the legend sets
  // the height.
  const double totalHeight = std::max(kTop + height + kBottom, kTop + 14.0 * static_cast<double>(plot.series.size()) + 10);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(totalWidth, 0) + "\" height=\"" +
                    Number(totalHeight, 0) + "\" role=\"img\"><title>" + EscapeHtml(plot.title) + "</title>";
  svg += "<text x=\"" + Number(kLeft, 0) + "\" y=\"12\" font-weight=\"bold\">" + EscapeHtml(plot.title) + "</text>";
  // Grid and tick labels.
  std::string grid, labels;
  const double xStep = TickStep(x.high - x.low), yStep = TickStep(y.high - y.low);
  // Counted, so that a step below the precision of the values cannot loop for ever.
  for (int i = 0; i <= 20; ++i) {
    // Starts at the first multiple of the step inside the range: a low of -3 with step 2 starts at
    // -2.
    const double t = std::ceil(x.low / xStep) * xStep + i * xStep;
    // The small allowance keeps a last tick that rounding has pushed just past the end.
    if (t > x.high + xStep / 1000) break;
    const std::string at = Number(px(t), 1);
    grid += "M" + at + " " + Number(kTop, 1) + "V" + Number(kTop + height, 1);
    labels += "<text x=\"" + at + "\" y=\"" + Number(kTop + height + 12, 1) + "\" text-anchor=\"middle\">" + Number(t, 3) + "</text>";
  }
  for (int i = 0; i <= 20; ++i) {
    const double t = std::ceil(y.low / yStep) * yStep + i * yStep;
    if (t > y.high + yStep / 1000) break;
    const std::string at = Number(py(t), 1);
    grid += "M" + Number(kLeft, 1) + " " + at + "H" + Number(kLeft + width, 1);
    labels += "<text x=\"" + Number(kLeft - 3, 1) + "\" y=\"" + Number(py(t) + 3, 1) + "\" text-anchor=\"end\">" + Number(t, 3) + "</text>";
  }
  svg += "<path class=\"gr\" d=\"" + grid + "\"/>" + labels;
  svg += "<rect class=\"ax\" x=\"" + Number(kLeft, 1) + "\" y=\"" + Number(kTop, 1) + "\" width=\"" + Number(width, 1) +
         "\" height=\"" + Number(height, 1) + "\"/>";
  svg += "<text x=\"" + Number(kLeft + width / 2, 1) + "\" y=\"" + Number(kTop + height + 26, 1) + "\" text-anchor=\"middle\">" +
         EscapeHtml(x.title) + "</text>";
  svg += "<text transform=\"translate(11 " + Number(kTop + height / 2, 1) + ") rotate(-90)\" text-anchor=\"middle\">" +
         EscapeHtml(y.title) + "</text>";
  // The series, then the legend beside the plot area.
  double legendY = kTop + 4;
  for (const PlotSeries& series : plot.series) {
    std::string points;
    for (const auto& [vx, vy] : series.points) {
      // A point that is not finite is dropped, and the line joins its neighbours directly.
      if (!std::isfinite(vx) || !std::isfinite(vy)) continue;
      points += (points.empty() ? "" : " ") + Number(px(vx), 1) + "," + Number(py(vy), 1);
    }
    const std::string colour = EscapeHtml(series.colour);
    const bool pale = Luminance(series.colour) > 0.8;
    const std::string dash = series.dashed ? " stroke-dasharray=\"4 2\"" : "";
    const char* element = series.closed ? "polygon" : "polyline";
    // A series without usable points draws no line but keeps its legend entry.
    if (!points.empty()) {
      // A pale ink (white, light yellow) would vanish on the white page: it is drawn over a grey edge.
      if (pale) svg += "<" + std::string(element) + " points=\"" + points + "\" fill=\"none\" stroke=\"#999\" stroke-width=\"3\"/>";
      svg += "<" + std::string(element) + " points=\"" + points + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"" + dash + "/>";
    }
    const std::string lx = Number(kLeft + width + 10, 1), ly = Number(legendY, 1);
    svg += "<path d=\"M" + lx + " " + ly + "h16\" stroke=\"" + (pale ? std::string("#999") : colour) + "\" stroke-width=\"3\"" + dash + "/>";
    svg += "<text x=\"" + Number(kLeft + width + 30, 1) + "\" y=\"" + Number(legendY + 3, 1) + "\">" + EscapeHtml(series.label) + "</text>";
    legendY += 14;
  }
  return svg + "</svg>";
}

}  // namespace dsrtool
