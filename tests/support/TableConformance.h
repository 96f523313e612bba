// Whether a written element follows the record tables: every child is the next field of its
// record's table, in table order, with its entries and languages named as the table says. The
// record tests check the writer with it, and the tests of what else makes documents (fixtures, the
// benchmark's generator) check those against the tables.
#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

#include "deviceseries/RecordTable.h"
#include "xmlio/Dom.h"
#include "xmlio/ElementValues.h"

namespace testsupport {

// The name entry `index` of an array or list is written with.
inline std::string EntryName(const deviceseries::Field& field, size_t index) {
  if (!field.shape.entryName) return field.Entries()->element;
  if (field.shape.numbered) return field.shape.entryName + std::to_string(index);
  return field.shape.entryName;
}

inline void ExpectMatches(pugi::xml_node element, const deviceseries::RecordTable& table);

// The children of one field's element as its shape says.
inline void ExpectValueMatches(pugi::xml_node node, const deviceseries::Field& field) {
  SCOPED_TRACE(xmlio::DescribeNode(node));
  switch (field.shape.kind) {
    case deviceseries::ValueKind::kRecord:
      ExpectMatches(node, *field.Entries());
      break;
    case deviceseries::ValueKind::kFixedArray:
    case deviceseries::ValueKind::kValueList:
    case deviceseries::ValueKind::kRecordList: {
      size_t index = 0;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling(), ++index) {
        SCOPED_TRACE("entry " + std::to_string(index + 1) + ": " + xmlio::DescribeNode(child));
        EXPECT_EQ(child.name(), EntryName(field, index));
        if (field.shape.entryAttribute) {
          EXPECT_TRUE(child.attribute(field.shape.entryAttribute)) << child.name();
        }
        if (const deviceseries::RecordTable* entries = field.Entries()) ExpectMatches(child, *entries);
      }
      if (field.shape.kind == deviceseries::ValueKind::kFixedArray) {
        EXPECT_EQ(index, field.shape.count);
      }
      break;
    }
    case deviceseries::ValueKind::kLocalizedString: {
      int language = 0;
      for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        EXPECT_STREQ(child.name(), xmlio::LanguageName(language++));
      }
      EXPECT_EQ(language, xmlio::kLanguageCount);
      break;
    }
    default:
      EXPECT_FALSE(node.first_child() && node.first_child().type() == pugi::node_element) << "a scalar holds no elements";
  }
}

// Every child of `element` is the next field of `table` (fields written only on a condition may be
// missing), and nothing is left over.
inline void ExpectMatches(pugi::xml_node element, const deviceseries::RecordTable& table) {
  const deviceseries::Field* field = table.begin();
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    while (field != table.end() && field->writing == deviceseries::Writing::kWhen && child.name() != std::string(field->name)) ++field;
    ASSERT_NE(field, table.end()) << "no field for " << xmlio::DescribeNode(child);
    EXPECT_EQ(child.name(), std::string(field->name));
    ExpectValueMatches(child, *field);
    ++field;
  }
  for (; field != table.end(); ++field) EXPECT_EQ(field->writing, deviceseries::Writing::kWhen) << table.element << " lacks " << field->name;
}

}  // namespace testsupport
