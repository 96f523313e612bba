// Line plots as inline SVG for dsrtool's HTML pages: a frame with axes, ticks, axis titles (with
// their units) and a legend, and one polyline per series.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dsrtool {

struct PlotSeries {
  std::string label;   // legend text, escaped when drawn
  std::string colour;  // "#rrggbb"
  std::vector<std::pair<double, double>> points;
  bool closed = false;  // an outline: the last point joins the first
  bool dashed = false;
};

struct PlotAxis {
  std::string title;  // with its unit, e.g. "Density (D)"
  double low = 0.0;
  double high = 1.0;
};

struct Plot {
  std::string title;
  PlotAxis x;
  PlotAxis y;
  std::vector<PlotSeries> series;
  // Equal scales on both axes (a*/b* planes); the plot area is then square.
  bool square = false;
};

// The axis range that holds every finite value of `values` and `low`..`high`, widened to round
// tick steps. Non-finite values are left out; an empty or flat range still gets a width.
PlotAxis FittedAxis(std::string title, const std::vector<double>& values, double low, double high);

// The plot as an <svg> element. Points outside the axes are drawn at the frame's edge; points that
// are not finite are left out, so a line is never broken by a value it cannot place.
std::string RenderPlot(const Plot& plot);

}  // namespace dsrtool
