// The single table of the package: header line, then one line per PayloadTable row, LF line ends.
#include <stdexcept>

#include "Documents.h"
#include "xmlio/Values.h"

namespace payloadgen {

namespace {

// A CSV field, quoted only when it holds a comma, a quotation mark or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string WritePayloadTable() {
  std::string out = "step,kind,string_id,text,bin_id,file\n";
  for (const PayloadRow& row : PayloadRows()) {
    out += xmlio::FormatInteger(row.step) + "," + row.kind + "," + xmlio::FormatInteger(row.stringId) + "," + CsvField(row.text) +
           "," + (row.binId ? xmlio::FormatInteger(row.binId) : std::string()) + "," + CsvField(row.file) + "\n";
  }
  return out;
}

}  // namespace payloadgen
