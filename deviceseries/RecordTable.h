// The tables that describe the records of a device description document, and the one reader and
// writer that walk them.
//
// Every record (and the root, DeviceSeries) has one RecordTable: its element name and its fields in
// document order, each field with its element name, its section and the shape of its value. The
// sections follow one another in this order:
//   required   taken by position, whatever their names; a missing one fails the read
//   positional taken by position while children are left
//   named      matched by exact name among the children that follow, in any order; the last
//              occurrence wins; a named field without an element keeps its value
// Children that match no named field are skipped. The writer writes the fields in table order: the
// required and positional ones always, each named one as its row says, `.Always()` or
// `.When<Predicate>()` (only when the record needs it: a value other than what a read without the
// element gives, or a setting that uses it). A named row that says neither is refused when the table is made.
//
// Anyone who needs the format's structure walks the same tables, a checker for example:
//
//   void Walk(const deviceseries::RecordTable& table, int depth) {
//     for (const deviceseries::Field& field : table) {
//       std::printf("%*s%s section %d kind %d\n", depth * 2, "", field.name, static_cast<int>(field.section),
//                   static_cast<int>(field.shape.kind));
//       if (const deviceseries::RecordTable* nested = field.Entries()) Walk(*nested, depth + 1);
//     }
//   }
//   Walk(deviceseries::TableOf<deviceseries::DeviceSeriesModel>(), 0);
//
// The root's table holds its children (the frame writes the root element itself). Walkers use a
// field's name, section, deferred flag and shape; its function pointers are the reader's and writer's.
#pragma once

#include <pugixml.hpp>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deviceseries/RecordArray.h"
#include "xmlio/ElementValues.h"
#include "xmlio/XmlWriter.h"

namespace deviceseries {

using xmlio::LocalizedString;
using xmlio::XmlWriter;

// How a field is found among the children of its record's element.
enum class Section : uint8_t {
  kRequired,    // by position; the child must be there
  kPositional,  // by position, when children are left
  kNamed,       // by exact name, optional
};

// What the text of a field's element holds.
enum class ValueKind : uint8_t {
  kText,             // any text
  kEscapedText,      // bytes in the escaped form ("\xHH" for every byte that is not plain printable ASCII)
  kInteger,          // a decimal integer
  kReal,             // a decimal real, written with three decimals
  kBoolean,          // "true" or "false"
  kLocalizedString,  // one child per language, named by the language
  kOutputTable,      // Base64 of 256 big-endian 16-bit samples, or empty
  kFixedArray,       // exactly `count` children, taken by position
  kValueList,        // any number of children
  kRecord,           // one nested record: its children as its table says
  kRecordList,       // any number of records
};

// How the children of a list become its entries.
enum class ListRead : uint8_t {
  kAppend,       // every child, whatever its name, appended to what the list holds
  kReplace,      // the list emptied first, then every child appended
  kNamedAppend,  // only children named like the entries, appended
};

struct RecordTable;
struct Seen;

// The shape of a field's value: its kind, and for arrays and lists their entries.
struct Shape {
  ValueKind kind = ValueKind::kText;
  // Arrays and lists: the kind of each entry (a scalar kind, or kRecord).
  ValueKind entryKind = ValueKind::kText;
  // Records, lists and arrays of records: the nested table (a function, so that the tables of
  // different units can refer to each other).
  const RecordTable& (*table)() = nullptr;
  // Arrays and lists: the entries' name, nullptr when it is the nested table's element; with
  // `numbered`, entry i is named entryName followed by i ("value0", "value1", ...).
  const char* entryName = nullptr;
  bool numbered = false;
  uint16_t count = 0;                     // kFixedArray: the number of entries
  ListRead listRead = ListRead::kAppend;  // lists: how children become entries
  // Entries that also carry this integer attribute (UVLampPower's "position").
  const char* entryAttribute = nullptr;
  // Reals (the value, or the entries of an array or list) held in 32 bits.
  bool singlePrecision = false;
  // Integers kept in fewer bits than they are read with: the width kept (8 for a colour component,
  // which reads 300 as 44); 32 when the whole integer is kept.
  uint8_t bits = 32;
};

// When the writer writes a field.
enum class Writing : uint8_t {
  kUnsaid,  // a named field whose row does not say (refused by Table())
  kAlways,  // every record writes it
  kWhen,    // only when the row's predicate holds for the record
};

// One field of a record table.
struct Field {
  const char* name = nullptr;
  Section section = Section::kNamed;
  // Read after every other child of the element, because its value depends on fields that may come
  // later (the output table of a separation table on its eType). At most one per table.
  bool deferred = false;
  // When the writer writes it (required and positional fields: always).
  Writing writing = Writing::kUnsaid;
  Shape shape;

  // The nested table of a record, a list of records or an array of records; nullptr otherwise.
  const RecordTable* Entries() const { return shape.table ? &shape.table() : nullptr; }

  // The reader's and writer's machinery (RecordFormat.h): writeIf is nullptr when the field is
  // always written; member and recordType identify the member stored and its record type.
  void (*read)(pugi::xml_node node, void* record) = nullptr;
  void (*write)(XmlWriter& writer, const char* name, const void* record) = nullptr;
  bool (*writeIf)(const void* record) = nullptr;
  const void* member = nullptr;
  const void* recordType = nullptr;

  // The visit of a model's records (RecordVisit.h): for a field holding records (a nested record,
  // a list or an array of them), hands each to `each` with its position (from 0; -1 for a single
  // nested record); nullptr for a field that holds none.
  using EachRecord = void (*)(void* context, const void* entry, int32_t position);
  void (*records)(const void* record, EachRecord each, void* context) = nullptr;
  // The value of an integer field and of a localized text, so that a key can be read from a
  // record whatever its type; nullptr for fields of other kinds.
  int32_t (*integer)(const void* record) = nullptr;
  const LocalizedString* (*localized)(const void* record) = nullptr;
  // Which of the two is set, for checks in constant expressions (which cannot compare function
  // pointers in every build).
  enum class Holds : uint8_t { kOther, kInteger, kLocalized };
  Holds holds = Holds::kOther;

  // The same field, written for every record.
  constexpr Field Always() const {
    Field field = *this;
    field.writing = Writing::kAlways;
    return field;
  }
  // The same field, written only when `Predicate` (bool(const Record&)) holds for the record.
  template <auto Predicate> constexpr Field When() const;
  // The same field, read once all other children are read.
  constexpr Field Deferred() const {
    Field field = *this;
    field.deferred = true;
    return field;
  }
};

// A record's element name, its fields in document order, and the hooks of its reader. Made by
// Table() (RecordFormat.h), which derives the section counts and checks the fields.
struct RecordTable {
  // The element a record is written as when nothing else names it (list entries).
  const char* element;
  const Field* fields;
  size_t size;
  // fields[0, required) are required, [required, positional) positional, the rest named.
  size_t required;
  size_t positional;
  // Called between the positional and the named part (read defaults), and once all children are
  // read; either may be nullptr.
  void (*beforeNamed)(void* record);
  void (*afterRead)(void* record, const Seen& seen);
  // The field that tells a record apart from the others of its list, as the document identifies
  // it (its index, or a medium's name); nullptr when only its position does. Set by KeyedBy();
  // comparisons of documents, messages about records and the visit of a model use it.
  const char* key = nullptr;
  // For a key that is a localized text: the language whose text identifies the record (English,
  // the one text every reader of the format shows); nullptr for a key that is one value.
  const char* keyLanguage = nullptr;
  // The record type of the table (TypeKey), for the typed visit.
  const void* type = nullptr;

  // The same table, its records told apart by the field `name` (which must be one of its fields).
  constexpr RecordTable KeyedBy(const char* name) const;

  const Field* begin() const { return fields; }
  const Field* end() const { return fields + size; }
  const Field& operator[](size_t index) const { return fields[index]; }
  // The named field called `name`, or nullptr (positional fields are not found by name).
  const Field* FindNamed(std::string_view name) const;
  // The key field (see `key`), or nullptr.
  const Field* KeyField() const;
  // The index of the field storing the member identified by `member` (MemberKey); throws
  // std::logic_error when the table has no such field.
  size_t IndexOfMember(const void* member) const;
};

// A key that identifies the member `Member` (a pointer to data member) in the tables.
template <auto Member> struct MemberTag { static constexpr char id = 0; };
template <auto Member> constexpr const void* MemberKey() { return &MemberTag<Member>::id; }

// A key that identifies the type T in the tables.
template <class T> struct TypeTag { static constexpr char id = 0; };
template <class T> constexpr const void* TypeKey() { return &TypeTag<T>::id; }

// The fields seen while reading one element, for the hooks that run after the read.
struct Seen {
  const RecordTable& table;
  std::bitset<64> bits;  // by field index
  // Whether the element held the field of `Member`; throws std::logic_error when the record's
  // table has no field for it.
  template <auto Member> bool Has() const { return bits.test(table.IndexOfMember(MemberKey<Member>())); }
};

// The table of Record; each record's header declares it, its unit defines it.
template <class Record> const RecordTable& TableOf();

// Reads one element into `record` by `table`: throws MissingNodeError when a required child is
// absent, and passes on the errors of the fields' readers. `record` must be of the table's type;
// RecordIO is the typed way.
void ReadRecord(pugi::xml_node element, void* record, const RecordTable& table);

// Writes the fields of `record` in table order, skipping those whose condition does not hold.
void WriteFields(XmlWriter& writer, const void* record, const RecordTable& table);

// Writes one element named `name` holding the fields of `record`.
void WriteRecord(XmlWriter& writer, const char* name, const void* record, const RecordTable& table);

// The reader and writer of one record type, by its table.
template <class R> struct RecordIO {
  using Record = R;
  // Fills `record` (freshly constructed, or holding what a read should keep) from `element`.
  static void Read(pugi::xml_node element, R& record) { ReadRecord(element, &record, TableOf<R>()); }
  // Writes `record` as an element named `name`, by default the table's element.
  static void Write(XmlWriter& writer, const R& record, const char* name = nullptr) {
    WriteRecord(writer, name ? name : TableOf<R>().element, &record, TableOf<R>());
  }
};

}  // namespace deviceseries
