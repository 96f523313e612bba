// Building record tables (RecordTable.h): one codec per value kind, the field builders and the
// sections. A record unit writes its table as
//
//   constexpr auto kFields = Fields(Required(DSR_FIELD(R, nIndex), ...), Named(DSR_FIELD(R, bVisible).Always(), ...));
//   DSR_TABLE(Record, Table<Record, SetReadDefaults>("Record", kFields))
//
// and the counts of the sections follow from the groups; each named field says when it is written
// (`.Always()` or `.When<Predicate>()`). Table() refuses, at compile time, a field of another
// record, sections out of order, two named fields of one name, more than one deferred field, a named
// field that does not say when it is written, a positional one written only on a condition, and
// more than 64 fields.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "deviceseries/Limits.h"
#include "deviceseries/RecordTable.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"

namespace deviceseries {

// Codecs: one per value kind, each with its Read (node of the field, member), its Write (writer,
// element name, member) and its Shape. A codec whose Read takes the whole record instead of the
// member is handed the record (a value that depends on other members).
template <class T> struct Codec;

template <> struct Codec<int32_t> {
  static constexpr Shape kShape{ValueKind::kInteger};
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::ReadInteger(node); }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteInteger(writer, name, value); }
};

template <> struct Codec<double> {
  static constexpr Shape kShape{ValueKind::kReal};
  static void Read(pugi::xml_node node, double& value) { value = xmlio::ReadReal(node); }
  static void Write(XmlWriter& writer, const char* name, double value) { xmlio::WriteReal(writer, name, value); }
};

// A 32-bit real: read as a 64-bit real and narrowed, widened for writing.
template <> struct Codec<float> {
  static constexpr Shape kShape{ValueKind::kReal, ValueKind::kText, nullptr, nullptr, false, 0, ListRead::kAppend, nullptr, true};
  static void Read(pugi::xml_node node, float& value) { value = xmlio::NarrowToFloat(xmlio::ReadReal(node)); }
  static void Write(XmlWriter& writer, const char* name, float value) { xmlio::WriteReal(writer, name, value); }
};

template <> struct Codec<bool> {
  static constexpr Shape kShape{ValueKind::kBoolean};
  static void Read(pugi::xml_node node, bool& value) { value = xmlio::ReadBoolean(node); }
  static void Write(XmlWriter& writer, const char* name, bool value) { xmlio::WriteBoolean(writer, name, value); }
};

template <> struct Codec<std::string> {
  static constexpr Shape kShape{ValueKind::kText};
  static void Read(pugi::xml_node node, std::string& value) { value = xmlio::ReadText(node); }
  static void Write(XmlWriter& writer, const char* name, const std::string& value) { xmlio::WriteText(writer, name, value); }
};

template <> struct Codec<LocalizedString> {
  static constexpr Shape kShape{ValueKind::kLocalizedString};
  static void Read(pugi::xml_node node, LocalizedString& value) { xmlio::ReadLocalizedString(node, value); }
  static void Write(XmlWriter& writer, const char* name, const LocalizedString& value) {
    xmlio::WriteLocalizedString(writer, name, value);
  }
};

// Bytes kept in their escaped form in the document; every decoded byte is kept, zero bytes
// included (printer commands may carry binary parameters).
struct EscapedText {
  static constexpr Shape kShape{ValueKind::kEscapedText};
  static void Read(pugi::xml_node node, std::string& value) { value = xmlio::ReadEscapedText(node); }
  static void Write(XmlWriter& writer, const char* name, const std::string& value) { xmlio::WriteEscapedText(writer, name, value); }
};

// An unsigned member narrower than 32 bits: the integer read keeps its low bits (300 gives 44 in
// eight bits, -1 gives 255).
template <class T> struct LowBits {
  static constexpr Shape kShape{ValueKind::kInteger, ValueKind::kText, nullptr, nullptr, false, 0, ListRead::kAppend, nullptr, false,
                                static_cast<uint8_t>(8 * sizeof(T))};
  static void Read(pugi::xml_node node, T& value) { value = static_cast<T>(static_cast<uint32_t>(xmlio::ReadInteger(node))); }
  static void Write(XmlWriter& writer, const char* name, T value) { xmlio::WriteInteger(writer, name, value); }
};

// An integer member whose text is read as a real and truncated toward zero.
struct IntegerReadAsReal {
  static constexpr Shape kShape{ValueKind::kReal};
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::TruncateToInteger(xmlio::ReadReal(node)); }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteInteger(writer, name, value); }
};

// An integer member written as a real with three decimals and read back as an integer (the integer
// reading stops at the decimal point).
struct IntegerWrittenAsReal {
  static constexpr Shape kShape{ValueKind::kReal};
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::ReadInteger(node); }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteReal(writer, name, value); }
};

// A 32-bit boolean holding 0 or 1, in the document "true" or "false".
struct BooleanAsInteger {
  static constexpr Shape kShape{ValueKind::kBoolean};
  static void Read(pugi::xml_node node, int32_t& value) { value = xmlio::ReadBoolean(node) ? 1 : 0; }
  static void Write(XmlWriter& writer, const char* name, int32_t value) { xmlio::WriteBoolean(writer, name, value == 1); }
};

// One nested record held by value (a time stamp, a colour, screen settings), named by its field.
template <class R> struct NestedRecord {
  static constexpr Shape kShape{ValueKind::kRecord, ValueKind::kRecord, &TableOf<R>};
  static void Read(pugi::xml_node node, R& record) { RecordIO<R>::Read(node, record); }
  static void Write(XmlWriter& writer, const char* name, const R& record) { RecordIO<R>::Write(writer, record, name); }
};

// Element names of numbered slots: "value0" to "value23".
const char* IndexSlotName(size_t slot);

// Slots named "value0", "value1", ...
struct NumberedSlots {
  static constexpr const char* kName = "value";
  static constexpr bool kNumbered = true;
  static const char* At(size_t slot) { return IndexSlotName(slot); }
};

// Every slot named `Name`.
template <const char* Name> struct SameNamedSlots {
  static constexpr const char* kName = Name;
  static constexpr bool kNumbered = false;
  static const char* At(size_t) { return Name; }
};

// A fixed array (std::array): its first size() children by position whatever their names (more
// are ignored, fewer fail), written as children named by SlotNames::At(slot) with codec C.
template <class Array, class SlotNames = NumberedSlots, class C = Codec<typename Array::value_type>>
struct FixedArray {
  static constexpr Shape kShape{ValueKind::kFixedArray, C::kShape.kind, C::kShape.table, SlotNames::kName,
                                SlotNames::kNumbered, static_cast<uint16_t>(std::tuple_size<Array>::value),
                                ListRead::kAppend, nullptr, C::kShape.singlePrecision};
  static void Read(pugi::xml_node node, Array& value) {
    xmlio::RequireNode(node, "index array");
    xmlio::ChildCursor cursor(node);
    for (size_t i = 0; i < value.size(); ++i) C::Read(cursor.Take(SlotNames::At(i)), value[i]);
  }
  static void Write(XmlWriter& writer, const char* name, const Array& value) {
    writer.StartElement(name);
    for (size_t i = 0; i < value.size(); ++i) C::Write(writer, SlotNames::At(i), value[i]);
    writer.EndElement();
  }
};

// An index array: integers named "value0", "value1", ...
template <size_t N> struct Codec<std::array<int32_t, N>> : FixedArray<std::array<int32_t, N>> {};

// A list: one child per entry, read and written with codec C and named `EntryName` (followed by
// the entry's index when Numbered), or for a list of records (EntryName nullptr) by the record's
// element.
template <class T, class C, const char* EntryName, ListRead Mode, bool Numbered> struct List {
  static constexpr Shape kShape{EntryName ? ValueKind::kValueList : ValueKind::kRecordList, C::kShape.kind, C::kShape.table,
                                EntryName, Numbered, 0, Mode, nullptr, C::kShape.singlePrecision};
  static const char* Entry() {
    if constexpr (EntryName != nullptr) return EntryName;
    else return TableOf<T>().element;
  }
  static void Read(pugi::xml_node node, RecordArray<T>& list) {
    const char* entry = Entry();
    xmlio::RequireNode(node, entry);
    if (Mode == ListRead::kReplace) list.RemoveAll();
    const auto takes = [entry](pugi::xml_node child) {
      return Mode != ListRead::kNamedAppend || std::strcmp(child.name(), entry) == 0;
    };
    int64_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) count += takes(child) ? 1 : 0;
    if (count == 0) return;
    // The entries are charged before they exist, at their in-memory size (one SeparationTable alone
    // holds an 8 KiB output table), and the list gets exactly the room they need: its storage is
    // what was charged. A list that already has entries moves them, old and new storage existing
    // together for a moment.
    ChargeModelMemory(uint64_t(count) * sizeof(T), entry);
    const int64_t size = list.GetSize();
    const uint64_t moved = list.GetCapacity() < size + count ? uint64_t(size) * sizeof(T) : 0;
    ChargeModelMemory(moved, entry);
    if (size + count > std::numeric_limits<int32_t>::max() || !list.Reserve(static_cast<int32_t>(size + count))) {
      throw std::bad_alloc();
    }
    ReleaseModelMemory(moved);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (!takes(child)) continue;
      T value{};
      C::Read(child, value);
      if (list.Append(std::move(value)) < 0) throw std::bad_alloc();
    }
  }
  static void Write(XmlWriter& writer, const char* name, const RecordArray<T>& list) {
    const char* entry = Entry();
    // A read of what is written here charges each entry as Read above does.
    if (ReadBackCost* cost = ReadBackCost::Active()) cost->Add(uint64_t(list.GetSize()) * sizeof(T));
    writer.StartElement(name);
    for (int32_t i = 0; i < list.GetSize(); ++i) {
      if constexpr (Numbered) C::Write(writer, (entry + std::to_string(i)).c_str(), list[i]);
      else C::Write(writer, entry, list[i]);
    }
    writer.EndElement();
  }
};

template <class T, const char* EntryName, ListRead Mode = ListRead::kAppend, bool Numbered = false>
using ValueList = List<T, Codec<T>, EntryName, Mode, Numbered>;

template <class R, ListRead Mode = ListRead::kAppend>
using RecordList = List<R, NestedRecord<R>, nullptr, Mode, false>;

template <class M> struct MemberPointer;
template <class R, class T> struct MemberPointer<T R::*> {
  using Record = R;
  using Value = T;
};
template <auto Member> using RecordOf = typename MemberPointer<decltype(Member)>::Record;
template <auto Member> using ValueOf = typename MemberPointer<decltype(Member)>::Value;

template <auto Member, class C> void ReadMember(pugi::xml_node node, void* record) {
  auto& whole = *static_cast<RecordOf<Member>*>(record);
  if constexpr (std::is_invocable_v<decltype(&C::Read), pugi::xml_node, RecordOf<Member>&>) C::Read(node, whole);
  else C::Read(node, whole.*Member);
}

template <auto Member, class C> void WriteMember(XmlWriter& writer, const char* name, const void* record) {
  const auto& whole = *static_cast<const RecordOf<Member>*>(record);
  if constexpr (std::is_invocable_v<decltype(&C::Write), XmlWriter&, const char*, const RecordOf<Member>&>) C::Write(writer, name, whole);
  else C::Write(writer, name, whole.*Member);
}

template <class T> struct IsRecordArray : std::false_type {};
template <class T> struct IsRecordArray<RecordArray<T>> : std::true_type {};
template <class T> struct IsStdArray : std::false_type {};
template <class T, size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};

// Hands the records `Member` holds (one nested record, or the entries of a list or array) to `each`.
template <auto Member> void EachRecordOf(const void* record, Field::EachRecord each, void* context) {
  const auto& value = static_cast<const RecordOf<Member>*>(record)->*Member;
  using V = ValueOf<Member>;
  if constexpr (IsRecordArray<V>::value) {
    for (int32_t i = 0; i < value.GetSize(); ++i) each(context, &value[i], i);
  } else if constexpr (IsStdArray<V>::value) {
    for (size_t i = 0; i < value.size(); ++i) each(context, &value[i], static_cast<int32_t>(i));
  } else {
    each(context, &value, -1);
  }
}

template <auto Member> int32_t IntegerOf(const void* record) { return static_cast<const RecordOf<Member>*>(record)->*Member; }
template <auto Member> const LocalizedString* LocalizedOf(const void* record) {
  return &(static_cast<const RecordOf<Member>*>(record)->*Member);
}

// A field stored in `Member` under the element `name`, read and written with codec C.
template <auto Member, class C = Codec<ValueOf<Member>>>
constexpr Field MemberField(const char* name) {
  Field field;
  field.name = name;
  field.shape = C::kShape;
  field.read = &ReadMember<Member, C>;
  field.write = &WriteMember<Member, C>;
  field.member = MemberKey<Member>();
  field.recordType = TypeKey<RecordOf<Member>>();
  // A field whose values are records: a nested record, or entries of a list or array of them.
  if constexpr (C::kShape.entryKind == ValueKind::kRecord) field.records = &EachRecordOf<Member>;
  if constexpr (std::is_same_v<ValueOf<Member>, int32_t>) {
    field.integer = &IntegerOf<Member>;
    field.holds = Field::Holds::kInteger;
  }
  if constexpr (std::is_same_v<ValueOf<Member>, LocalizedString>) {
    field.localized = &LocalizedOf<Member>;
    field.holds = Field::Holds::kLocalized;
  }
  return field;
}

template <class R> R RecordOfPredicate(bool (*)(const R&));

template <auto Predicate> bool CallPredicate(const void* record) {
  return Predicate(*static_cast<const decltype(RecordOfPredicate(Predicate))*>(record));
}

template <auto Predicate> constexpr Field Field::When() const {
  Field field = *this;
  field.writeIf = &CallPredicate<Predicate>;
  field.writing = Writing::kWhen;
  return field;
}

// A field whose element name is the member's own name, as it is for nearly every field; the second
// form names the codec.
#define DSR_FIELD(Record, member) ::deviceseries::MemberField<&Record::member>(#member)
#define DSR_FIELD_AS(Record, member, ...) ::deviceseries::MemberField<&Record::member, __VA_ARGS__>(#member)

// Fields of one section, in document order.
template <size_t N> struct Group {
  Section section;
  std::array<Field, N> fields;
};

template <class... F> constexpr Group<sizeof...(F)> Required(const F&... fields) {
  return {Section::kRequired, {{fields...}}};
}
template <class... F> constexpr Group<sizeof...(F)> Positional(const F&... fields) {
  return {Section::kPositional, {{fields...}}};
}
template <class... F> constexpr Group<sizeof...(F)> Named(const F&... fields) {
  return {Section::kNamed, {{fields...}}};
}

// The fields of the groups in order, each marked with its group's section.
template <size_t... N> constexpr std::array<Field, (N + ...)> Fields(const Group<N>&... groups) {
  std::array<Field, (N + ...)> out{};
  size_t at = 0;
  const auto append = [&out, &at](const auto& group) {
    for (const Field& field : group.fields) {
      out[at] = field;
      out[at].section = group.section;
      // A field read by position must be there for a read to find the later ones: always written.
      if (group.section != Section::kNamed && out[at].writing == Writing::kUnsaid) out[at].writing = Writing::kAlways;
      ++at;
    }
  };
  (append(groups), ...);
  return out;
}

constexpr bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

template <class R, void (*F)(R&)> void CallBeforeNamed(void* record) {
  F(*static_cast<R*>(record));
}

template <class R, void (*F)(R&, const Seen&)> void CallAfterRead(void* record, const Seen& seen) {
  F(*static_cast<R*>(record), seen);
}

// The table of record R under `element`. BeforeNamed runs between the positional and the named part
// (read defaults), AfterRead once all children are read, with the fields seen.
template <class R, void (*BeforeNamed)(R&) = nullptr, void (*AfterRead)(R&, const Seen&) = nullptr, size_t N>
constexpr RecordTable Table(const char* element, const std::array<Field, N>& fields) {
  static_assert(N <= 64, "Seen holds 64 fields");
  RecordTable table{element, fields.data(), N, 0, 0, nullptr, nullptr};
  table.type = TypeKey<R>();
  if constexpr (BeforeNamed != nullptr) table.beforeNamed = &CallBeforeNamed<R, BeforeNamed>;
  if constexpr (AfterRead != nullptr) table.afterRead = &CallAfterRead<R, AfterRead>;
  size_t deferred = 0;
  for (size_t i = 0; i < N; ++i) {
    if (fields[i].recordType != TypeKey<R>()) throw std::logic_error("a field of another record");
    if (i > 0 && fields[i].section < fields[i - 1].section) throw std::logic_error("sections out of order");
    if (fields[i].section == Section::kRequired) table.required = i + 1;
    if (fields[i].section != Section::kNamed) table.positional = i + 1;
    if (fields[i].deferred && ++deferred > 1) throw std::logic_error("more than one deferred field");
    if (fields[i].writing == Writing::kUnsaid) throw std::logic_error("a named field that does not say when it is written");
    if (fields[i].section != Section::kNamed && fields[i].writing != Writing::kAlways) {
      throw std::logic_error("a field read by position that is not always written");
    }
    for (size_t j = table.positional; j < i; ++j) {
      if (SameName(fields[i].name, fields[j].name)) throw std::logic_error("two named fields of one name");
    }
  }
  return table;
}

constexpr RecordTable RecordTable::KeyedBy(const char* name) const {
  for (size_t i = 0; i < size; ++i) {
    if (SameName(fields[i].name, name)) {
      // A record is known by one integer (its index) or by the text of one language of its name.
      if (fields[i].holds == Field::Holds::kOther) throw std::logic_error("a key that is neither an integer nor a localized text");
      RecordTable keyed = *this;
      keyed.key = fields[i].name;
      keyed.keyLanguage = fields[i].holds == Field::Holds::kLocalized ? xmlio::kLanguageNames[0] : nullptr;
      return keyed;
    }
  }
  throw std::logic_error("a key that is no field of the table");
}

// Defines TableOf<Record>() as the table `...` (a Table() call).
#define DSR_TABLE(Record, ...)                             \
  template <>                                              \
  const RecordTable& TableOf<Record>() {                   \
    static constexpr RecordTable kTableOfRecord = __VA_ARGS__; \
    return kTableOfRecord;                                 \
  }

}  // namespace deviceseries
