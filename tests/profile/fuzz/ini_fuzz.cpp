// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the profile parser and its edits: any bytes parse, the index agrees with
// the lines, and a set or delete changes that one key and keeps every other line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "profile/ini_document.h"
#include "tests/profile/ini_names.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// What a caller can pass: a C string ends at its first zero byte.
std::string AsCString(std::string text) { return text.substr(0, text.find('\0')); }

using Entries = std::map<std::string, std::string>;

Entries EntriesOf(const IniDocument& doc) {
  Entries entries;
  for (const IniSection& section : doc.sections) {
    if (!section.counts) continue;
    const std::string name = FoldIniName(IniLineName(doc, doc.lines[section.headerLine]));
    for (std::size_t line : section.keyLines) {
      entries[name + '\n' + FoldIniName(IniLineName(doc, doc.lines[line]))] = std::string(IniLineValue(doc, doc.lines[line]));
    }
  }
  return entries;
}

// The lines that are neither headers nor entries, which every edit must keep.
std::vector<std::string> OtherLines(const IniDocument& doc) {
  std::vector<std::string> lines;
  for (const IniLine& line : doc.lines) {
    if (line.kind == IniLineKind::Other) lines.push_back(doc.text.substr(line.begin, line.length));
  }
  return lines;
}

void CheckStructure(const IniDocument& doc) {
  std::size_t at = 0;
  for (const IniLine& line : doc.lines) {
    Check(line.begin >= at && line.begin + line.length <= doc.text.size(), "lines in order, inside the text");
    at = line.begin + line.length;
    for (std::size_t i = line.begin; i < at; ++i) Check(doc.text[i] != '\n' && doc.text[i] != '\r', "no break in a line");
  }
  for (const IniSection& section : doc.sections) {
    Check(section.headerLine < section.endLine && section.endLine <= doc.lines.size(), "section bounds");
    Check(doc.lines[section.headerLine].kind == IniLineKind::Section, "header line");
    const std::string name(IniLineName(doc, doc.lines[section.headerLine]));
    Check(section.counts == (FindIniSection(doc, name) == &section), "first section of a name counts");
    for (std::size_t line : section.keyLines) {
      Check(line > section.headerLine && line < section.endLine, "key inside its section");
      const std::string key(IniLineName(doc, doc.lines[line]));
      Check(IniCanHoldKey(key) && key.find('\0') == std::string::npos, "a listed key could be written");
      Check(FindIniEntry(doc, name, key) == &doc.lines[line], "lookup finds the first of a key");
    }
  }
}

void CheckSameParse(const IniDocument& a, const IniDocument& b) {
  Check(a.text == b.text && a.lines.size() == b.lines.size() && a.sections.size() == b.sections.size(), "same shape");
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const IniLine& x = a.lines[i];
    const IniLine& y = b.lines[i];
    Check(x.begin == y.begin && x.length == y.length && x.kind == y.kind && x.nameBegin == y.nameBegin &&
              x.nameLength == y.nameLength && x.valueBegin == y.valueBegin && x.valueLength == y.valueLength,
          "same lines");
  }
  for (std::size_t i = 0; i < a.sections.size(); ++i) {
    Check(a.sections[i].headerLine == b.sections[i].headerLine && a.sections[i].endLine == b.sections[i].endLine &&
              a.sections[i].counts == b.sections[i].counts && a.sections[i].keyLines == b.sections[i].keyLines,
          "same sections");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool remove = input.ConsumeBool();
  const std::string section = AsCString(input.ConsumeRandomLengthString(32));
  const std::string key = AsCString(input.ConsumeRandomLengthString(32));
  const std::string value = AsCString(input.ConsumeRandomLengthString(64));
  const IniDocument doc = ParseIni(input.ConsumeRemainingBytesAsString());
  CheckStructure(doc);
  ParseIniInteger(value);

  const std::string sectionName(TrimIniText(section));
  const std::string keyName(TrimIniText(key));
  const std::string valueText(TrimIniText(value));
  if (!IniCanHoldSection(sectionName) || !IniCanHoldKey(keyName) || !IniCanHoldValue(valueText)) return 0;

  const IniEdit edit = remove ? PlanIniDelete(doc, sectionName, keyName) : PlanIniSet(doc, sectionName, keyName, valueText);
  std::string after = doc.text;
  if (edit.kind == IniEditKind::Append) after += edit.text;
  if (edit.kind == IniEditKind::Rewrite) after = edit.text;
  const IniDocument changed = ParseIni(after);
  CheckStructure(changed);
  if (edit.kind == IniEditKind::Append) {
    IniDocument extended = doc;
    ApplyIniAppend(extended, edit.text);
    CheckSameParse(extended, changed);
  }

  const IniLine* entry = FindIniEntry(changed, sectionName, keyName);
  if (remove) {
    Check(entry == nullptr, "a deleted key is gone");
  } else {
    Check(entry != nullptr && IniLineValue(changed, *entry) == valueText, "a set key holds its value");
  }
  if (edit.kind == IniEditKind::None) Check(after == doc.text, "no edit, no change");

  Entries before = EntriesOf(doc);
  Entries now = EntriesOf(changed);
  const std::string name = FoldIniName(sectionName) + '\n' + FoldIniName(keyName);
  before.erase(name);
  now.erase(name);
  Check(before == now, "every other key is as it was");
  Check(OtherLines(doc) == OtherLines(changed), "comments, blank and odd lines are kept");
  return 0;
}
