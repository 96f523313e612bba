// Small documents in the character encodings a Windows XML parser reads besides UTF-8 and UTF-16:
// each holds one medium named in that encoding's script. The bytes were encoded by another
// implementation than the converter that decodes them here.
#pragma once

#include <string>
#include <vector>

#include "support/Documents.h"

namespace testsupport {

// One row ties an encoding label to the same name in two forms. Both are plain C strings, so a
// name in an encoding that uses zero bytes would be cut at the first one.
struct EncodedName {
  const char* encoding;  // as the XML declaration names it
  // DocumentIn does not use this; it is there for a caller to compare with the name that was read.
  // The literals need a compiler that treats the source as UTF-8.
  const char* utf8;      // the name
  const char* bytes;     // the name in that encoding
};

inline const std::vector<EncodedName>& EncodedNames() {
  // Even ASCII letters are written as hex escapes, because an escape swallows every hex digit
  // after it: \xE8 followed by a plain a would become one oversized escape. Some rows share their
  // bytes, such as windows-1253 with ISO-8859-7 and GBK with GB2312, so they test the label but
  // cannot tell the two decoders apart. Others spell one name differently: Мой холст starts with
  // CC in windows-1251, BC in ISO-8859-5, ED in KOI8-R and 8C in IBM866. Built on the first call
  // and shared afterwards.
  static const std::vector<EncodedName> names = {
      {"windows-874", "กระดาษมัน", "\xA1\xC3\xD0\xB4\xD2\xC9\xC1\xD1\xB9"},
      {"windows-1250", "Fólie Žluťoučká", "\x46\xF3\x6C\x69\x65\x20\x8E\x6C\x75\x9D\x6F\x75\xE8\x6B\xE1"},
      {"windows-1251", "Мой холст", "\xCC\xEE\xE9\x20\xF5\xEE\xEB\xF1\xF2"},
      {"windows-1253", "Γυαλιστερό χαρτί", "\xC3\xF5\xE1\xEB\xE9\xF3\xF4\xE5\xF1\xFC\x20\xF7\xE1\xF1\xF4\xDF"},
      {"windows-1254", "Parlak Kağıt Şerit", "\x50\x61\x72\x6C\x61\x6B\x20\x4B\x61\xF0\xFD\x74\x20\xDE\x65\x72\x69\x74"},
      {"windows-1255", "נייר מבריק", "\xF0\xE9\xE9\xF8\x20\xEE\xE1\xF8\xE9\xF7"},
      {"windows-1256", "ورق لامع", "\xE6\xD1\xDE\x20\xE1\xC7\xE3\xDA"},
      {"windows-1257", "Blizgus popierius ąčę", "\x42\x6C\x69\x7A\x67\x75\x73\x20\x70\x6F\x70\x69\x65\x72\x69\x75\x73\x20\xE0\xE8\xE6"},
      {"windows-1258", "Giây đơn Ư", "\x47\x69\xE2\x79\x20\xF0\xF5\x6E\x20\xDD"},
      {"ISO-8859-2", "Fólie Žluťoučká", "\x46\xF3\x6C\x69\x65\x20\xAE\x6C\x75\xBB\x6F\x75\xE8\x6B\xE1"},
      {"ISO-8859-3", "Ħarġa żgħira", "\xA1\x61\x72\xF5\x61\x20\xBF\x67\xB1\x69\x72\x61"},
      {"ISO-8859-4", "Ķēpa ļoti ņ", "\xD3\xBA\x70\x61\x20\xB6\x6F\x74\x69\x20\xF1"},
      {"ISO-8859-5", "Мой холст", "\xBC\xDE\xD9\x20\xE5\xDE\xDB\xE1\xE2"},
      {"ISO-8859-6", "ورق لامع", "\xE8\xD1\xE2\x20\xE4\xC7\xE5\xD9"},
      {"ISO-8859-7", "Γυαλιστερό χαρτί", "\xC3\xF5\xE1\xEB\xE9\xF3\xF4\xE5\xF1\xFC\x20\xF7\xE1\xF1\xF4\xDF"},
      {"ISO-8859-8", "נייר מבריק", "\xF0\xE9\xE9\xF8\x20\xEE\xE1\xF8\xE9\xF7"},
      {"ISO-8859-9", "Parlak Kağıt Şerit", "\x50\x61\x72\x6C\x61\x6B\x20\x4B\x61\xF0\xFD\x74\x20\xDE\x65\x72\x69\x74"},
      {"ISO-8859-10", "Ŋuoŧŧa ŋ", "\xAF\x75\x6F\xBB\xBB\x61\x20\xBF"},
      {"ISO-8859-11", "กระดาษมัน", "\xA1\xC3\xD0\xB4\xD2\xC9\xC1\xD1\xB9"},
      {"ISO-8859-13", "Blizgus popierius ąčę", "\x42\x6C\x69\x7A\x67\x75\x73\x20\x70\x6F\x70\x69\x65\x72\x69\x75\x73\x20\xE0\xE8\xE6"},
      {"ISO-8859-14", "Ŵyn ŷ ḃ", "\xD0\x79\x6E\x20\xFE\x20\xA2"},
      {"ISO-8859-15", "Œuvre brillante €", "\xBC\x75\x76\x72\x65\x20\x62\x72\x69\x6C\x6C\x61\x6E\x74\x65\x20\xA4"},
      {"ISO-8859-16", "Hârtie lucioasă și", "\x48\xE2\x72\x74\x69\x65\x20\x6C\x75\x63\x69\x6F\x61\x73\xE3\x20\xBA\x69"},
      {"KOI8-R", "Мой холст", "\xED\xCF\xCA\x20\xC8\xCF\xCC\xD3\xD4"},
      {"KOI8-U", "Полотно її ґ", "\xF0\xCF\xCC\xCF\xD4\xCE\xCF\x20\xA7\xA7\x20\xAD"},
      {"IBM866", "Мой холст", "\x8C\xAE\xA9\x20\xE5\xAE\xAB\xE1\xE2"},
      {"Shift_JIS", "マイ・キャンバス①", "\x83\x7D\x83\x43\x81\x45\x83\x4C\x83\x83\x83\x93\x83\x6F\x83\x58\x87\x40"},
      {"EUC-JP", "光沢フィルム", "\xB8\xF7\xC2\xF4\xA5\xD5\xA5\xA3\xA5\xEB\xA5\xE0"},
      {"GBK", "我的画布", "\xCE\xD2\xB5\xC4\xBB\xAD\xB2\xBC"},
      {"GB2312", "我的画布", "\xCE\xD2\xB5\xC4\xBB\xAD\xB2\xBC"},
      {"GB18030", "我的画布€", "\xCE\xD2\xB5\xC4\xBB\xAD\xB2\xBC\xA2\xE3"},
      {"Big5", "我的畫布", "\xA7\xDA\xAA\xBA\xB5\x65\xA5\xAC"},
      {"EUC-KR", "내 캔버스", "\xB3\xBB\x20\xC4\xB5\xB9\xF6\xBD\xBA"},
  };
  return names;
}

// A document declared in `name.encoding` with one medium, named `name.bytes`, visible or hidden.
inline std::string DocumentIn(const EncodedName& name, bool visible = true) {
  // The bytes go into the English element as they are, with no escaping, so a name must not
  // contain markup characters. The rest of the document is ASCII, which these encodings represent
  // with the same bytes, so only the name and the declaration depend on the encoding.
  std::string document = MinimalDocument(MediumElement(name.bytes, visible));
  // MinimalDocument starts with kDeclaration, so replacing that many characters from position 0
  // swaps exactly the declaration, whatever the length of the new one. For KOI8-R the document
  // then opens with encoding="KOI8-R". Without this step the name's bytes would be declared as
  // UTF-8.
  document.replace(0, kDeclaration.size(), "<?xml version=\"1.0\" encoding=\"" + std::string(name.encoding) + "\"?>");
  return document;
}

}  // namespace testsupport
