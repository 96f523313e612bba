// One table per record: each field's element name, how its value is read and written, and whether it
// is taken by position or by name. One generic reader and one generic writer walk the table, so the
// writer's order cannot drift from the reader's and a new field is one line.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "deviceseries/Limits.h"
#include "deviceseries/RecordArray.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"
#include "xmlio/XmlWriter.h"

namespace deviceseries {

using xmlio::LocalizedString;
using xmlio::XmlWriter;

// ---------------------------------------------------------------------------------------------
// Codecs: one per value kind, each with its Read (node of the field, member) and its Write
// (writer, element name, member) side by side.

template <class T>
struct Codec;

template <>
struct Codec<int32_t> {
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::ReadInteger(node); }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteInteger(writer, name, value); }
};

template <>
struct Codec<double> {
  static void Read(pugi::xml_node node, double& value) { value = xmlio::ReadReal(node); }
  static void Write(XmlWriter& writer, const char* name, double value) { xmlio::WriteReal(writer, name, value); }
};

// A 32-bit real: read as a 64-bit real and narrowed, widened for writing.
template <>
struct Codec<float> {
  static void Read(pugi::xml_node node, float& value) { value = xmlio::NarrowToFloat(xmlio::ReadReal(node)); }
  static void Write(XmlWriter& writer, const char* name, float value) { xmlio::WriteReal(writer, name, value); }
};

template <>
struct Codec<bool> {
  static void Read(pugi::xml_node node, bool& value) { value = xmlio::ReadBoolean(node); }
  static void Write(XmlWriter& writer, const char* name, bool value) { xmlio::WriteBoolean(writer, name, value); }
};

template <>
struct Codec<std::string> {
  static void Read(pugi::xml_node node, std::string& value) { value = xmlio::ReadText(node); }
  static void Write(XmlWriter& writer, const char* name, const std::string& value) { xmlio::WriteText(writer, name, value); }
};

template <>
struct Codec<LocalizedString> {
  static void Read(pugi::xml_node node, LocalizedString& value) { xmlio::ReadLocalizedString(node, value); }
  static void Write(XmlWriter& writer, const char* name, const LocalizedString& value) {
    xmlio::WriteLocalizedString(writer, name, value);
  }
};

// Element names of index array slots: "value0" to "value23".
const char* IndexSlotName(size_t slot);

// A fixed array of integers: its first N children by position whatever their names (more are
// ignored, fewer fail), written as children named by SlotNames::At(slot).
template <size_t N, class SlotNames>
struct FixedIntegerArray {
  static void Read(pugi::xml_node node, std::array<int32_t, N>& value) {
    xmlio::RequireNode(node, "index array");
    xmlio::ChildCursor cursor(node);
    for (size_t i = 0; i < N; ++i) value[i] = xmlio::ReadInteger(cursor.Take(SlotNames::At(i)));
  }
  static void Write(XmlWriter& writer, const char* name, const std::array<int32_t, N>& value) {
    writer.StartElement(name);
    for (size_t i = 0; i < N; ++i) xmlio::WriteInteger(writer, SlotNames::At(i), value[i]);
    writer.EndElement();
  }
};

// Slots named "value0", "value1", ...
struct NumberedSlots {
  static const char* At(size_t slot) { return IndexSlotName(slot); }
};

// Every slot named `Name`.
template <const char* Name>
struct SameNamedSlots {
  static const char* At(size_t) { return Name; }
};

// An index array: N integers named "value0" to "value<N-1>".
template <size_t N>
using IndexArray = FixedIntegerArray<N, NumberedSlots>;

template <size_t N>
struct Codec<std::array<int32_t, N>> : IndexArray<N> {};

// An integer member whose text is read as a real and truncated toward zero.
struct IntegerReadAsReal {
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::TruncateToInteger(xmlio::ReadReal(node)); }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteInteger(writer, name, value); }
};

// An integer member written as a real with three decimals and read back as an integer (the integer
// reading stops at the decimal point).
struct IntegerWrittenAsReal {
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::ReadInteger(node); }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteReal(writer, name, value); }
};

// A 32-bit boolean holding 0 or 1, in the document "true" or "false".
struct BooleanAsInteger {
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::ReadBoolean(node) ? 1 : 0; }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteBoolean(writer, name, value == 1); }
};

// How a list element is read.
enum class ListRead {
  kAppend,        // every child, whatever its name, appended to what the list holds
  kReplace,       // the list emptied first, then every child appended
  kNamedAppend,   // only children named like the entries, appended
};

// A list of scalars: one child per entry, named `EntryName`.
template <class T, const char* EntryName, ListRead Mode = ListRead::kAppend>
struct ValueList {
  static void Read(pugi::xml_node node, RecordArray<T>& list) {
    xmlio::RequireNode(node, EntryName);
    if (Mode == ListRead::kReplace) list.RemoveAll();
    ReadBudget* budget = ReadBudget::Active();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (Mode == ListRead::kNamedAppend && std::strcmp(child.name(), EntryName) != 0) continue;
      if (budget) budget->Charge(sizeof(T), EntryName);
      T value{};
      Codec<T>::Read(child, value);
      if (list.Append(std::move(value)) < 0) throw std::bad_alloc();
    }
  }
  static void Write(XmlWriter& writer, const char* name, const RecordArray<T>& list) {
    writer.StartElement(name);
    for (const T& value : list) Codec<T>::Write(writer, EntryName, value);
    writer.EndElement();
  }
};

// A list of records: one child per record, written by the record's IO and named by its element.
// `IO` provides Record, kElement, Read(node, record) and Write(writer, record, name).
template <class IO, ListRead Mode = ListRead::kAppend>
struct RecordList {
  using Record = typename IO::Record;
  static void Read(pugi::xml_node node, RecordArray<Record>& list) {
    xmlio::RequireNode(node, IO::kElement);
    if (Mode == ListRead::kReplace) list.RemoveAll();
    ReadBudget* budget = ReadBudget::Active();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (Mode == ListRead::kNamedAppend && std::strcmp(child.name(), IO::kElement) != 0) continue;
      // Charged before the record exists: one SeparationTable alone holds an 8 KiB output table.
      if (budget) budget->Charge(sizeof(Record), IO::kElement);
      Record record{};
      IO::Read(child, record);
      if (list.Append(std::move(record)) < 0) throw std::bad_alloc();
    }
  }
  static void Write(XmlWriter& writer, const char* name, const RecordArray<Record>& list) {
    writer.StartElement(name);
    for (const Record& record : list) IO::Write(writer, record, IO::kElement);
    writer.EndElement();
  }
};

// One nested record held by value (a time stamp, a colour, screen settings).
template <class IO>
struct NestedRecord {
  static void Read(pugi::xml_node node, typename IO::Record& record) { IO::Read(node, record); }
  static void Write(XmlWriter& writer, const char* name, const typename IO::Record& record) { IO::Write(writer, record, name); }
};

// ---------------------------------------------------------------------------------------------
// Fields and layouts.

template <class Record>
struct FieldSpec {
  const char* name;
  void (*read)(pugi::xml_node node, Record& record);
  void (*write)(XmlWriter& writer, const char* name, const Record& record);
  // nullptr: always written; else written only when it returns true.
  bool (*writeIf)(const Record& record);

  // The same field, written only when `predicate` holds.
  constexpr FieldSpec When(bool (*predicate)(const Record&)) const { return {name, read, write, predicate}; }
};

template <class M>
struct MemberPointer;
template <class R, class T>
struct MemberPointer<T R::*> {
  using Record = R;
  using Value = T;
};

template <auto Member>
using RecordOf = typename MemberPointer<decltype(Member)>::Record;
template <auto Member>
using ValueOf = typename MemberPointer<decltype(Member)>::Value;

template <auto Member, class C>
void ReadMember(pugi::xml_node node, RecordOf<Member>& record) {
  C::Read(node, record.*Member);
}

template <auto Member, class C>
void WriteMember(XmlWriter& writer, const char* name, const RecordOf<Member>& record) {
  C::Write(writer, name, record.*Member);
}

// A field stored in `Member` under the element `name`, read and written with codec C.
template <auto Member, class C = Codec<ValueOf<Member>>>
constexpr FieldSpec<RecordOf<Member>> Field(const char* name) {
  return {name, &ReadMember<Member, C>, &WriteMember<Member, C>, nullptr};
}

// A field whose element name is the member's own name, as it is for nearly every field; the second
// form names the codec.
#define DSR_FIELD(Record, member) ::deviceseries::Field<&Record::member>(#member)
#define DSR_FIELD_AS(Record, member, ...) ::deviceseries::Field<&Record::member, __VA_ARGS__>(#member)

// Fields seen while reading one element, by table index.
using SeenFields = std::bitset<64>;

template <class Record>
struct RecordLayout {
  const FieldSpec<Record>* fields;
  size_t fieldCount;
  // fields[0, requiredPositional) are taken by position and must be there; fields
  // [requiredPositional, positional) are taken by position when children are left;
  // the rest are matched by exact name, in any order, the last occurrence winning.
  size_t requiredPositional;
  size_t positional;
  // Called between the positional and the named part (read defaults); may be nullptr.
  void (*beforeNamed)(Record& record);
  // Called once all children are read, with the element and the fields seen; may be nullptr.
  void (*afterRead)(Record& record, pugi::xml_node element, const SeenFields& seen);
};

// Reads one record element by its layout. Throws MissingNodeError when a required positional
// child is absent; children matching no named field are skipped.
template <class Record>
void ReadRecord(pugi::xml_node element, Record& record, const RecordLayout<Record>& layout) {
  xmlio::RequireNode(element, "record");
  SeenFields seen;
  xmlio::ChildCursor cursor(element);
  size_t index = 0;
  for (; index < layout.requiredPositional; ++index) {
    layout.fields[index].read(cursor.Take(layout.fields[index].name), record);
    seen.set(index);
  }
  for (; index < layout.positional && !cursor.AtEnd(); ++index) {
    layout.fields[index].read(cursor.TakeIfAny(), record);
    seen.set(index);
  }
  if (layout.beforeNamed) layout.beforeNamed(record);
  for (pugi::xml_node child = cursor.TakeIfAny(); child; child = cursor.TakeIfAny()) {
    const char* name = child.name();
    for (size_t field = layout.positional; field < layout.fieldCount; ++field) {
      const char* candidate = layout.fields[field].name;
      if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) {
        layout.fields[field].read(child, record);
        seen.set(field);
        break;
      }
    }
  }
  if (layout.afterRead) layout.afterRead(record, element, seen);
}

// Writes one record element named `elementName`: every field in table order, skipping those whose
// condition does not hold.
template <class Record>
void WriteRecord(XmlWriter& writer, const char* elementName, const Record& record, const RecordLayout<Record>& layout) {
  writer.StartElement(elementName);
  for (size_t index = 0; index < layout.fieldCount; ++index) {
    const FieldSpec<Record>& field = layout.fields[index];
    if (!field.writeIf || field.writeIf(record)) field.write(writer, field.name, record);
  }
  writer.EndElement();
}

// The layout of a table of fields.
template <class Record, size_t N>
constexpr RecordLayout<Record> Layout(const FieldSpec<Record> (&fields)[N], size_t requiredPositional, size_t positional,
                                      void (*beforeNamed)(Record&) = nullptr,
                                      void (*afterRead)(Record&, pugi::xml_node, const SeenFields&) = nullptr) {
  static_assert(N <= 64, "SeenFields holds 64 fields");
  return {fields, N, requiredPositional, positional, beforeNamed, afterRead};
}

}  // namespace deviceseries
