// A visit of a model's records through their tables: the root, every record of every list and
// every nested record, depth first in document order (a record before the records it holds), each
// handed over with its table, where it stands (the record and field holding it, its position) and
// its key. The tables are the one list of fields, so a new record or list is visited without a
// change here.
//
//   struct Prices {
//     double total = 0;
//     void operator()(const InkInfo& ink, const RecordVisit& at) { total += ink.flPrice; }
//   } prices;
//   VisitRecords(model, prices);  // records of other types are passed over
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "deviceseries/DeviceSeriesModel.h"
#include "deviceseries/RecordTable.h"

namespace deviceseries {

// One record met by a visit.
struct RecordVisit {
  const RecordTable& table;
  const void* record;
  // The record holding this one, and its field that holds it; both nullptr for the root.
  const RecordVisit* parent;
  const Field* field;
  // From 0 among the entries of its list or array; -1 for the root and a single nested record.
  int32_t position;

  // The key field of the record's table, or nullptr when only its position tells it apart.
  const Field* KeyField() const { return table.KeyField(); }
  // Whether the record is known by an integer (its index); KeyIndex() is then that index.
  bool HasIndexKey() const;
  int32_t KeyIndex() const;
  // The key as the document gives it: the index in decimal, or the text of a localized name in
  // the table's key language; empty when the record has no key.
  std::string KeyText() const;

  // The record as a `R`; throws std::logic_error when it is of another type.
  template <class R> const R& As() const {
    if (table.type != TypeKey<R>()) throw std::logic_error(std::string("a visited ") + table.element + " taken as another record");
    return *static_cast<const R*>(record);
  }
};

// Visits `record`, of the table `table`, and every record it holds, handing each to `visit`.
void VisitRecords(const void* record, const RecordTable& table, const std::function<void(const RecordVisit&)>& visit);

// Every record type of the tables, for the typed visit.
template <class... R> struct RecordTypeList {};
using AllRecordTypes =
    RecordTypeList<DeviceSeriesModel, ModelInfo, InkInfo, RGBColor, InkConfigInfo, ResolutionInfo, ModeInfo, UVLampPower, SeparationInfo,
                   SeparationTable, VControlPoint, PatternInfo, CommandSet, MediaInfo, PermissionSet, ScreenOption, CalibrationInfo,
                   LabValue, QualityInfo, TimeStamp, PrintChartFileInfoSet, InkVolumeInfo>;

// Calls visitor(record, at) with the record typed, when `visitor` takes records of its type; false
// when no type of the list is the record's type.
template <class Visitor, class... R> bool CallTyped(const RecordVisit& at, Visitor& visitor, RecordTypeList<R...>) {
  const auto one = [&](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    if (at.table.type != TypeKey<T>()) return false;
    if constexpr (std::is_invocable_v<Visitor&, const T&, const RecordVisit&>) visitor(*static_cast<const T*>(at.record), at);
    return true;
  };
  return (one(static_cast<R*>(nullptr)) || ...);
}

// The typed visit of `model`: for each record, in document order, calls visitor(record, at) where
// `visitor` takes a record of that type (an overload per record type it cares about, or a generic
// one for all); records of other types are passed over. Throws std::logic_error for a record
// whose type is missing from AllRecordTypes.
template <class Visitor> void VisitRecords(const DeviceSeriesModel& model, Visitor&& visitor) {
  VisitRecords(&model, TableOf<DeviceSeriesModel>(), [&visitor](const RecordVisit& at) {
    if (!CallTyped(at, visitor, AllRecordTypes{})) throw std::logic_error(std::string("no record type for ") + at.table.element);
  });
}

}  // namespace deviceseries
