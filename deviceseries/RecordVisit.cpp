/*
 * Walks a tree of records depth first by recursing through the table fields that hold records, and
 * works out the key of a visited record. Each level's RecordVisit lives on the stack and its
 * children point back to it, so a visitor must not keep one, or its parent chain, after its call
 * returns.
 */
#include "deviceseries/RecordVisit.h"

#include <string>

namespace deviceseries {
namespace {

struct Descent {
  const RecordVisit* parent;
  const Field* field;
  const std::function<void(const RecordVisit&)>* visit;
};

void Visit(const void* record, const RecordTable& table, const RecordVisit* parent, const Field* field, int32_t position,
           const std::function<void(const RecordVisit&)>& visit) {
  const RecordVisit at{table, record, parent, field, position};
  visit(at);
  for (const Field& held : table) {
    if (!held.records) continue;
    // The callback captures nothing, so what it needs travels through the void* context; these
    // pointers hold only while this loop step runs.
    Descent descent{&at, &held, &visit};
    held.records(
        record,
        [](void* context, const void* entry, int32_t index) {
          const Descent& into = *static_cast<const Descent*>(context);
          Visit(entry, *into.field->Entries(), into.parent, into.field, index, *into.visit);
        },
        &descent);
  }
}

}  // namespace

bool RecordVisit::HasIndexKey() const {
  const Field* key = KeyField();
  return key && key->integer;
}

int32_t RecordVisit::KeyIndex() const {
  // Callers test HasIndexKey() first, since a localized or missing key throws here.
  if (!HasIndexKey()) throw std::logic_error(std::string(table.element) + " has no index");
  return KeyField()->integer(record);
}

std::string RecordVisit::KeyText() const {
  const Field* key = KeyField();
  if (!key) return {};
  if (key->integer) return std::to_string(key->integer(record));
  const LocalizedString& text = *key->localized(record);
  for (int language = 0; language < xmlio::kLanguageCount; ++language) {
    // Without a key language no name matches and the text stays empty.
    if (table.keyLanguage && std::string_view(xmlio::LanguageName(language)) == table.keyLanguage) return text[static_cast<size_t>(language)];
  }
  return {};
}

void VisitRecords(const void* record, const RecordTable& table, const std::function<void(const RecordVisit&)>& visit) {
  Visit(record, table, nullptr, nullptr, -1, visit);
}

}  // namespace deviceseries
