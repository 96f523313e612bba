/*
 * Builds two HTML pages as strings: one shows how two documents differ, the other what an update
 * does to an installed description. DiffPage is handed its changes, while MergePage finds them
 * itself by writing both models to text and comparing the texts. From there both take the same
 * path: Counts gives the totals, and ChangeTables groups the rows under the record that RecordOf
 * cuts from each path. Nothing is kept between calls, but MergePage's writing may alter the models
 * it is given.
 */
#include "tools/dsrtool/ChangePages.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "deviceseriesio/DeviceSeriesIO.h"
#include "tools/dsrtool/HtmlWriter.h"
#include "xmlio/XmlWriter.h"

namespace dsrtool {

namespace {

using deviceseries::DeviceSeriesModel;

std::string E(std::string_view text) { return EscapeHtml(text); }
std::string Int(int64_t value) { return std::to_string(value); }

// The steps of a change's path: split at the slashes outside quoted keys (a medium's English name
// may hold a slash).
std::vector<std::string> Steps(const std::string& path) {
  // Starting with one empty step makes back() valid for the first character; an empty path
  // therefore gives one empty step, not none.
  std::vector<std::string> steps(1);
  bool quoted = false;
  for (size_t at = 0; at < path.size(); ++at) {
    const char c = path[at];
    // A quote after a backslash is part of the key's text and does not end it. Quotes and
    // backslashes stay in the step, so joining the steps with slashes gives the path back.
    if (c == '"' && (at == 0 || path[at - 1] != '\\')) quoted = !quoted;
    if (c == '/' && !quoted) {
      steps.emplace_back();
    } else {
      steps.back() += c;
    }
  }
  return steps;
}

// The record a change is shown under: its permission set when it lies in one, else the record of
// the root ("aInkInfoList/InkInfo[nInkIndex=3]"), or the root's own field. `rest` receives the
// path below it.
std::string RecordOf(const std::string& path, std::string* rest = nullptr) {
  const std::vector<std::string> steps = Steps(path);
  // By default the list and its record, two steps; a path of one step is a field of the root and
  // is its own record.
  size_t depth = std::min<size_t>(2, steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    // Without a break the last matching step wins. In
    // aMediaInfoList/MediaInfo[...]/aPermissionSetList/PermissionSet[...]/nInkLimit the fourth
    // step matches, so the depth becomes 4 and nInkLimit is left below. The list's own name starts
    // with "a" and does not match.
    if (steps[i].rfind("PermissionSet", 0) == 0) depth = i + 1;
  }
  std::string record, below;
  for (size_t i = 0; i < steps.size(); ++i) (i < depth ? record : below) += ((i < depth ? record : below).empty() ? "" : "/") + steps[i];
  // A record added or removed as a whole has no path below it, so the row gets a text of its own.
  if (rest) *rest = below.empty() ? "(the record)" : below;
  return record;
}

// Keeps a missing value apart from an empty one. The result is finished HTML and must not be
// escaped again.
std::string Shown(const std::optional<std::string>& value) {
  if (!value) return "<i>(none)</i>";
  return value->empty() ? "<i>(empty)</i>" : E(*value);
}

// The changes grouped by record, in the order their records first appear, as tables of path below
// the record, old value and new value; the row's class says the kind (added, removed, changed).
std::string ChangeTables(const std::vector<Change>& changes) {
  // The map sorts by record name, so the order of first appearance is kept here.
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::pair<std::string, const Change*>>> byRecord;
  for (const Change& change : changes) {
    std::string rest;
    const std::string record = RecordOf(change.path, &rest);
    auto& list = byRecord[record];
    // The list is empty only when the line above has just created it, since an entry is added in
    // each round; so each record enters the order once.
    if (list.empty()) order.push_back(record);
    // Points into the caller's vector, which must stay unchanged until the tables are written.
    list.emplace_back(std::move(rest), &change);
  }
  std::string html;
  // A rough size per change that only saves reallocations; the text may grow past it.
  html.reserve(changes.size() * 80);
  for (const std::string& record : order) {
    const auto& list = byRecord[record];
    html += "<h3><code>" + E(record) + "</code> (" + Int(static_cast<int64_t>(list.size())) +
            ")</h3>\n<table class=\"changes\"><tr><th>Path</th><th>Old</th><th>New</th></tr>";
    for (const auto& [rest, change] : list) {
      html += std::string("<tr class=\"") + KindName(change->kind) + "\"><td>" + E(rest) + "</td><td>" + Shown(change->oldValue) +
              "</td><td>" + Shown(change->newValue) + "</td></tr>";
    }
    html += "</table>\n";
  }
  return html;
}

std::string Counts(const std::vector<Change>& changes) {
  size_t added = 0, removed = 0, changed = 0;
  // The conditional yields one of the three counters itself, which the ++ then raises. A kind that
  // is neither added nor removed counts as changed.
  for (const Change& change : changes) {
    (change.kind == Change::Kind::kAdded ? added : change.kind == Change::Kind::kRemoved ? removed : changed)++;
  }
  return "<p><span class=\"changed\">" + Int(static_cast<int64_t>(changed)) + " changed</span> · <span class=\"added\">" +
         Int(static_cast<int64_t>(added)) + " added</span> · <span class=\"removed\">" + Int(static_cast<int64_t>(removed)) +
         " removed</span></p>\n";
}

// The model as a save writes it, compact: what diff compares.
std::string Written(DeviceSeriesModel& model, const std::string& name) {
  xmlio::DeviceSeriesIO2 io(name);
  xmlio::StringSink sink;
  // Each model is written with the same version argument. A failed write ends the page with an
  // exception, since a partial text would show up as false differences.
  if (!io.SaveTo(sink, model, "0.0.0.0")) throw std::runtime_error(io.LastError());
  // The text is a member of the sink, not a local variable, so without the move it would be
  // copied.
  return std::move(sink.text);
}

const char* Visibility(bool visible) { return visible ? "visible" : "hidden"; }

}  // namespace

std::string DiffPage(const std::string& before, const std::string& after, const std::vector<Change>& changes) {
  std::string html = PageStart("Differences: " + before + " → " + after);
  html += "<h1>What " + E(after) + " changes against " + E(before) + "</h1>\n";
  // The conditional binds more loosely than +, so counts, legend and tables form one branch and
  // appear together or not at all.
  html += changes.empty() ? "<p>The documents mean the same.</p>\n"
                          : Counts(changes) + "<p>Rows: <span class=\"changed\">changed</span> old → new, <span class=\"added\">added</span>, "
                                              "<span class=\"removed\">removed</span>; grouped by record (a permission set, or a record of the root).</p>\n" +
                                ChangeTables(changes);
  return html + PageEnd();
}

// The report refers to media by list position: installedIndex counts in `installed`, the other
// medium positions in `merged`. Both lists must therefore still be in the order they had when the
// report was made.
std::string MergePage(const std::string& installedName, const std::string& packageName, DeviceSeriesModel& installed,
                      DeviceSeriesModel& merged, const deviceseries::MergeReport& report, const std::string& version) {
  std::string html = PageStart("Update: " + packageName + " over " + installedName);
  html += "<h1>What installing " + E(packageName) + " does to " + E(installedName) + "</h1>\n";
  html += "<p>Version stamped: <code>" + E(version) + "</code> (the package's). " + Int(static_cast<int64_t>(report.appended.size())) +
          " media carried over, " + Int(static_cast<int64_t>(report.visibilityKept.size())) + " kept their visibility, " +
          Int(static_cast<int64_t>(report.trimmed.size())) + " permission sets trimmed.</p>\n";

  html += "<h2>Media carried over</h2>\n";
  if (report.appended.empty()) html += "<p>None: the package has every installed medium.</p>\n";
  else html += "<table><tr><th>Medium</th><th>Installed position</th><th>Position after the update</th><th>Shown</th></tr>";
  for (const auto& appended : report.appended) {
    // Read from the merged model, so the name and visibility shown are those after the update.
    const auto& medium = merged.aMediaInfoList[appended.mergedIndex];
    html += "<tr class=\"added\"><td>" + E(medium.strMediaName[0]) + "</td><td class=\"num\">" + Int(appended.installedIndex) +
            "</td><td class=\"num\">" + Int(appended.mergedIndex) + "</td><td>" + Visibility(medium.bVisibleMedia) + "</td></tr>";
  }
  // Closes the table under the same condition that opened it above; the two tests must stay
  // paired.
  if (!report.appended.empty()) html += "</table>\n";

  html += "<h2>Visibility kept</h2>\n";
  if (report.visibilityKept.empty()) html += "<p>No medium of the package is one the user had.</p>\n";
  else html += "<table><tr><th>Medium</th><th>Position</th><th>Shown, as installed</th><th>The package had</th></tr>";
  for (const auto& kept : report.visibilityKept) {
    const bool visible = installed.aMediaInfoList[kept.installedIndex].bVisibleMedia;
    // The row is highlighted only where the installed visibility differs from what the package
    // had, that is, where keeping it made a difference.
    html += std::string("<tr") + (visible == kept.documentVisible ? "" : " class=\"changed\"") + "><td>" +
            E(merged.aMediaInfoList[kept.packageIndex].strMediaName[0]) + "</td><td class=\"num\">" + Int(kept.packageIndex) + "</td><td>" +
            Visibility(visible) + "</td><td>" + Visibility(kept.documentVisible) + "</td></tr>";
  }
  if (!report.visibilityKept.empty()) html += "</table>\n";

  html += "<h2>Calibration trimmed</h2>\n";
  if (report.trimmed.empty()) html += "<p>No permission set has more calibration entries than its separation's input channels.</p>\n";
  else html += "<table><tr><th>Medium</th><th>Permission set</th><th>nPermissionIndex</th><th>Entries before</th><th>Removed</th><th>Kept</th></tr>";
  for (const auto& trimmed : report.trimmed) {
    // permissionSetIndex is a position in this medium's list, while the nPermissionIndex shown
    // beside it is the set's own number. With 8 entries before and 4 after, the row says 4 removed
    // and 4 kept.
    const auto& medium = merged.aMediaInfoList[trimmed.mediumIndex];
    html += "<tr class=\"changed\"><td>" + E(medium.strMediaName[0]) + " (" + Int(trimmed.mediumIndex) + ")</td><td class=\"num\">" +
            Int(trimmed.permissionSetIndex) + "</td><td class=\"num\">" +
            Int(medium.aPermissionSetList[trimmed.permissionSetIndex].nPermissionIndex) + "</td><td class=\"num\">" + Int(trimmed.before) +
            "</td><td class=\"num\">" + Int(trimmed.before - trimmed.after) + "</td><td class=\"num\">" + Int(trimmed.after) + "</td></tr>";
  }
  if (!report.trimmed.empty()) html += "</table>\n";

  // Everything else that differs between the user's description and the result is the package's
  // value taking the place of the installed one (or a record only the package has).
  std::vector<Change> replaced, brought;
  // Installed is the old side and merged the new one, so "added" means present only after the
  // update. The reference is not const because the changes are moved into the lists below.
  for (Change& change : DiffWrittenDocuments(Written(installed, installedName), Written(merged, packageName))) {
    // The version stamped is already given at the top of the page.
    if (change.path.rfind("strVersion", 0) == 0) continue;
    // Two steps mean the medium itself. A value added inside a medium both sides have gives a
    // longer path and goes to the replaced values.
    const bool newMedium = change.kind == Change::Kind::kAdded && Steps(change.path).size() == 2 &&
                           change.path.rfind("aMediaInfoList/", 0) == 0;
    (newMedium ? brought : replaced).push_back(std::move(change));
  }
  html += "<h2>Media the package brings</h2>\n";
  if (brought.empty()) html += "<p>None.</p>\n";
  for (const Change& change : brought) html += "<div class=\"added\"><code>" + E(change.path) + "</code></div>";
  html += "<h2>Values replaced</h2>\n";
  html += replaced.empty() ? "<p>None: the package's values are the installed ones.</p>\n"
                           : "<p>Old is the installed description's, new the package's, which the update keeps.</p>\n" + Counts(replaced) +
                                 ChangeTables(replaced);
  return html + PageEnd();
}

}  // namespace dsrtool
