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
    const std::string name = FoldIniName(IniLineName(doc, section.header));
    const IniSectionLines& parsed = IniLinesOf(doc, section);
    for (std::size_t line : parsed.keyLines) {
      const IniLine& entry = parsed.lines[line];
      if (entry.removed) continue;
      entries[name + '\n' + FoldIniName(IniLineName(doc, entry))] = std::string(IniLineValue(doc, entry));
    }
  }
  return entries;
}

// The lines that are neither headers nor entries, which every edit must keep.
std::vector<std::string> OtherLines(const IniDocument& doc) {
  std::vector<std::string> lines;
  for (const IniSection& section : doc.sections) {
    for (const IniLine& line : IniLinesOf(doc, section).lines) {
      if (line.kind == IniLineKind::Other) lines.push_back(doc.text.substr(line.begin, line.length));
    }
  }
  return lines;
}

void CheckLine(const IniDocument& doc, const IniLine& line, std::size_t& at) {
  Check(line.begin >= at && line.begin + line.length <= doc.text.size(), "lines in order, inside the text");
  at = line.begin + line.length;
  for (std::size_t i = line.begin; i < at; ++i) Check(doc.text[i] != '\n' && doc.text[i] != '\r', "no break in a line");
}

void CheckStructure(const IniDocument& doc) {
  std::size_t at = 0;
  Check(!doc.sections.empty() && !doc.sections.front().hasHeader, "the lines before the first header come first");
  for (const IniSection& section : doc.sections) {
    if (section.hasHeader) {
      Check(section.header.kind == IniLineKind::Section, "header line");
      CheckLine(doc, section.header, at);
    }
    Check(section.bodyBegin <= section.bodyEnd && section.bodyEnd <= doc.text.size(), "section bounds");
    const IniSectionLines& parsed = IniLinesOf(doc, section);
    for (const IniLine& line : parsed.lines) {
      Check(line.begin >= section.bodyBegin && line.begin < section.bodyEnd, "a line inside its section");
      Check(line.kind != IniLineKind::Section, "every header found");
      CheckLine(doc, line, at);
    }
    if (!section.hasHeader) continue;
    const std::string name(IniLineName(doc, section.header));
    Check(section.counts == (FindIniSection(doc, name) == &section), "first section of a name counts");
    for (std::size_t line : parsed.keyLines) {
      const std::string key(IniLineName(doc, parsed.lines[line]));
      Check(IniCanHoldKey(key) && key.find('\0') == std::string::npos, "a listed key could be written");
      Check(FindIniEntry(doc, name, key) == &parsed.lines[line], "lookup finds the first of a key");
    }
  }
}

bool SameLine(const IniLine& x, const IniLine& y) {
  return x.begin == y.begin && x.length == y.length && x.kind == y.kind && x.nameBegin == y.nameBegin &&
         x.nameLength == y.nameLength && x.valueBegin == y.valueBegin && x.valueLength == y.valueLength;
}

void CheckSameParse(const IniDocument& a, const IniDocument& b) {
  Check(a.text == b.text && a.sections.size() == b.sections.size(), "same shape");
  for (std::size_t i = 0; i < a.sections.size(); ++i) {
    const IniSection& x = a.sections[i];
    const IniSection& y = b.sections[i];
    Check(x.hasHeader == y.hasHeader && (!x.hasHeader || SameLine(x.header, y.header)) && x.bodyBegin == y.bodyBegin &&
              x.bodyEnd == y.bodyEnd && x.counts == y.counts,
          "same sections");
    const IniSectionLines& xLines = IniLinesOf(a, x);
    const IniSectionLines& yLines = IniLinesOf(b, y);
    Check(xLines.lines.size() == yLines.lines.size() && xLines.keyLines == yLines.keyLines, "same lines and keys");
    for (std::size_t j = 0; j < xLines.lines.size(); ++j) Check(SameLine(xLines.lines[j], yLines.lines[j]), "same lines");
  }
}

// The same document with every section taken apart before it is asked anything.
IniDocument ReadWhole(const std::string& text) {
  IniDocument doc = ParseIni(text);
  for (const IniSection& section : doc.sections) IniLinesOf(doc, section);
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool remove = input.ConsumeBool();
  // Sections scanned for their first lookups, or taken apart at once, as a big one or a small one is.
  const std::size_t scanFrom = input.ConsumeBool() ? 0 : kIniScanFrom;
  const std::string section = AsCString(input.ConsumeRandomLengthString(32));
  const std::string key = AsCString(input.ConsumeRandomLengthString(32));
  const std::string value = AsCString(input.ConsumeRandomLengthString(64));
  const std::string text = input.ConsumeRemainingBytesAsString();
  ParseIniInteger(value);
  {
    const IniDocument doc = ParseIni(text);
    CheckStructure(doc);
  }
  IniDocument doc = ParseIni(text);  // its sections taken apart only as the edit asks
  doc.scanFrom = scanFrom;

  const std::string sectionName(TrimIniText(section));
  const std::string keyName(TrimIniText(key));
  const std::string valueText(TrimIniText(value));
  if (!IniCanHoldSection(sectionName) || !IniCanHoldKey(keyName) || !IniCanHoldValue(valueText)) return 0;

  const IniEdit edit = remove ? PlanIniDelete(doc, sectionName, keyName) : PlanIniSet(doc, sectionName, keyName, valueText);
  // Sections are taken apart when first asked for: an edit comes out the same whichever were.
  const IniDocument whole = ReadWhole(doc.text);
  const IniEdit wholeEdit =
      remove ? PlanIniDelete(whole, sectionName, keyName) : PlanIniSet(whole, sectionName, keyName, valueText);
  Check(edit.kind == wholeEdit.kind && edit.text == wholeEdit.text, "the same edit of a document read whole");
  // The same change made in memory, as a batch makes it, writes the same file.
  if (edit.kind == IniEditKind::Rewrite && FindIniEntry(whole, sectionName, keyName) != nullptr) {
    IniDocument inMemory = ParseIni(text);
    inMemory.scanFrom = scanFrom;
    Check(remove ? RemoveIniEntry(inMemory, sectionName, keyName) : ReplaceIniValue(inMemory, sectionName, keyName, valueText),
          "the key is there to change");
    Check(CompactedIniText(inMemory) == edit.text, "a change in memory writes what the edit writes");
    // What was taken out stays out once the section is taken apart, and the rest is there.
    Check((FindIniEntry(inMemory, sectionName, keyName) == nullptr) == remove, "the change reads back");
    Entries inMemoryEntries = EntriesOf(inMemory);
    Entries fromEdit = EntriesOf(ParseIni(edit.text));
    Check(inMemoryEntries == fromEdit || !remove, "a removal in memory reads as the file it writes");
  }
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
