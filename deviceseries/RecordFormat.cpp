/*
 * Reads and writes any record by walking its RecordTable, so what differs between types stays in
 * the tables. ReadRecord consumes the element's children through one cursor: required ones,
 * further positional ones while children remain, then the rest by name. WriteFields follows the
 * same table order, which keeps positional children where ReadRecord expects them.
 */
#include "deviceseries/RecordFormat.h"

#include <stdexcept>

namespace deviceseries {

const char* IndexSlotName(size_t slot) {
  // Static, so the returned pointers stay valid after the call; at() throws for a slot of 24 or
  // more.
  static const auto kNames = [] {
    std::array<std::string, 24> names;
    for (size_t i = 0; i < names.size(); ++i) names[i] = "value" + std::to_string(i);
    return names;
  }();
  return kNames.at(slot).c_str();
}

const Field* RecordTable::FindNamed(std::string_view name) const {
  for (size_t index = positional; index < size; ++index) {
    if (fields[index].name == name) return &fields[index];
  }
  return nullptr;
}

const Field* RecordTable::KeyField() const {
  if (!key) return nullptr;
  for (const Field& field : *this) {
    if (std::strcmp(field.name, key) == 0) return &field;
  }
  return nullptr;
}

size_t RecordTable::IndexOfMember(const void* member) const {
  for (size_t index = 0; index < size; ++index) {
    if (fields[index].member == member) return index;
  }
  throw std::logic_error(std::string("the table of ") + element + " has no field for a member its hook names");
}

void ReadRecord(pugi::xml_node element, void* record, const RecordTable& table) {
  xmlio::RequireNode(element, table.element);
  Seen seen{table, {}};
  xmlio::ChildCursor cursor(element);
  const Field* deferred = nullptr;
  pugi::xml_node deferredNode;
  const auto read = [&](size_t index, pugi::xml_node node) {
    const Field& field = table[index];
    // A deferred field is read after the others, and the single slot keeps just the last such
    // node; it counts as seen at once.
    if (field.deferred) deferred = &field, deferredNode = node;
    else field.read(node, record);
    seen.bits.set(index);
  };

  size_t index = 0;
  for (; index < table.required; ++index) read(index, cursor.Take(table[index].name));
  for (; index < table.positional && !cursor.AtEnd(); ++index) read(index, cursor.TakeIfAny());
  // Runs even when no child is left, and after the positional reads, so a hook that reset a
  // positional field would discard what was read.
  if (table.beforeNamed) table.beforeNamed(record);
  for (pugi::xml_node child = table.positional < table.size ? cursor.TakeIfAny() : pugi::xml_node(); child;
       child = cursor.TakeIfAny()) {
    const char* name = child.name();
    // Named children may come in any order and repeat, each being read again; a name without a
    // field is skipped.
    for (size_t field = table.positional; field < table.size; ++field) {
      const char* candidate = table[field].name;
      if (candidate[0] == name[0] && std::strcmp(candidate, name) == 0) {
        read(field, child);
        break;
      }
    }
  }
  if (deferred) deferred->read(deferredNode, record);
  if (table.afterRead) table.afterRead(record, seen);
}

void WriteFields(XmlWriter& writer, const void* record, const RecordTable& table) {
  for (const Field& field : table) {
    if (!field.writeIf || field.writeIf(record)) field.write(writer, field.name, record);
  }
}

void WriteRecord(XmlWriter& writer, const char* name, const void* record, const RecordTable& table) {
  writer.StartElement(name);
  WriteFields(writer, record, table);
  writer.EndElement();
}

}  // namespace deviceseries
