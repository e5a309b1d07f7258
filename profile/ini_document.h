// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a profile file taken apart into sections and lines, indexed by section and key,
// and the edits that set or remove one key in it. Pure text work: no file is touched here.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "profile/name_table.h"
#include "platform/text.h"

enum class IniLineKind : unsigned char {
  Other,    // blank, comment, a line without "=", a line with an empty key or a zero byte
  Section,  // "[name]"
  Entry,    // "key=value"
};

struct IniLine {
  std::size_t begin = 0;   // offset of its first byte in the text
  std::size_t length = 0;  // without the line's terminator
  // Section: the name; Entry: the key. Trimmed, as offsets into the text.
  std::size_t nameBegin = 0;
  std::size_t nameLength = 0;
  // Entry: the value, trimmed.
  std::size_t valueBegin = 0;
  std::size_t valueLength = 0;
  IniLineKind kind = IniLineKind::Other;
  bool trimmedEmpty = false;  // nothing but blanks and tabs
  bool removed = false;       // taken out in memory by RemoveIniEntry; gone from the file's text
};

// What a scan of a section found of one key: every entry line of it, in file order.
struct IniKeyScan {
  std::string folded;  // the key, its ASCII letters in lower case
  std::vector<IniLine> lines;
};

// What a first look at a section's lines makes of them.
struct IniSectionLines {
  std::size_t parsedEnd = 0;  // the lines before this offset are taken apart; its body ends later
  std::vector<IniLine> lines;
  bool duplicateKeys = false;  // some key occurs more than once in it
  // The line of each key's first occurrence, in file order. A key taken out by RemoveIniEntry
  // stays listed, its line marked removed, until CompactIni.
  std::vector<std::size_t> keyLines;
  // Each key, without regard to ASCII case, to the line of its first occurrence.
  CaseBlindTable keyIndex;

  // Before the section is taken apart: a big one answers its first few lookups by a scan of its
  // text, and lines are taken out of it as byte spans.
  std::size_t scannedBytes = 0;
  std::deque<IniKeyScan> scans;  // the keys scanned for, each once (a deque: lines stay put)
  std::vector<std::pair<std::size_t, std::size_t>> removedSpans;  // from a line's start to the next's
};

// A section: its header and its body, the lines after the header up to the next one. The lines
// before the first header are a section of their own without a header, which never counts.
// A parse finds only the headers; a section's lines are taken apart the first time something
// asks for them (IniLinesOf), so that a big section costs nothing to a run that reads another,
// and a big one is only scanned for a run that looks up a few keys in it.
struct IniSection {
  bool hasHeader = false;
  IniLine header;
  std::size_t bodyBegin = 0;  // where its first line after the header begins
  std::size_t bodyEnd = 0;    // where the next header begins, or the end of the text
  bool counts = false;        // only the first section of a name is read; later ones are kept inert
  mutable IniSectionLines parsed;  // filled on first use, even through a const document
};

// Sections whose body is at least this long are scanned for their first few lookups.
inline constexpr std::size_t kIniScanFrom = 64 * 1024;

// A document is not to be shared between threads: reading it may take a section apart.
struct IniDocument {
  std::string text;
  std::size_t scanFrom = kIniScanFrom;
  bool carriageReturns = false;  // the text holds a CR somewhere: lines may end in CR or CRLF
  std::vector<IniSection> sections;  // sections[0] holds the lines before the first header
  // each name, as first spelled -> its first section
  std::unordered_map<std::string, std::size_t, CaseBlindHash, CaseBlindEqual> sectionIndex;
  std::size_t removedLines = 0;  // lines marked removed: text then holds more than the file will
  // Lines set anew by ReplaceIniValue, whose bytes now lie at the end of text, out of order.
  std::size_t movedLines = 0;
};

// A name as the caller gives it: blanks and tabs at either end dropped.
std::string_view TrimIniText(std::string_view text);

// What the format can hold, for names already trimmed: no CR or LF anywhere; a key is not
// empty and holds no "=" and does not begin with "[" or ";".
bool IniCanHoldSection(std::string_view section);
bool IniCanHoldKey(std::string_view key);
bool IniCanHoldValue(std::string_view value);

IniDocument ParseIni(std::string text);

// The section's lines (after its header), taken apart now if nothing has asked for them yet.
const IniSectionLines& IniLinesOf(const IniDocument& doc, const IniSection& section);

// The section that counts for this trimmed name, or nullptr.
const IniSection* FindIniSection(const IniDocument& doc, std::string_view section);
// The entry that counts for these trimmed names, or nullptr.
const IniLine* FindIniEntry(const IniDocument& doc, std::string_view section, std::string_view key);
// The same in a section already found.
const IniLine* FindIniEntryIn(const IniDocument& doc, const IniSection& section, std::string_view key);
std::string_view IniLineName(const IniDocument& doc, const IniLine& line);
std::string_view IniLineValue(const IniDocument& doc, const IniLine& line);

// The integer rule: optional blanks, an optional sign and decimal digits up to the first other
// character, wrapped to 16 bits signed. No digits read 0.
int ParseIniInteger(std::string_view value);

enum class IniEditKind {
  None,     // the document already says so
  Append,   // text is to be written at the end of the file as it stands
  Rewrite,  // text is the whole new file
};

struct IniEdit {
  IniEditKind kind = IniEditKind::None;
  std::string text;
};

// The edits below take a document without removed or moved lines, as ParseIni gives it.

// Names and value trimmed and holdable. An existing key keeps its spelling and place; a new
// key goes at the end of its section, a new section at the end of the file.
IniEdit PlanIniSet(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view value);
// Removes every line of the key in the section that counts, so that no later duplicate
// comes to light.
IniEdit PlanIniDelete(const IniDocument& doc, std::string_view section, std::string_view key);

// Brings doc up to date after an Append edit of it was written, without parsing it again.
// doc is without removed or moved lines, as for the edits.
void ApplyIniAppend(IniDocument& doc, std::string_view appended);

// Takes the key out of the section that counts, every line of it, in memory only: the lines
// are marked removed and the indexes forget the key, without a new parse. Costs about as much
// as a lookup. false when there was no such key.
bool RemoveIniEntry(IniDocument& doc, std::string_view section, std::string_view key);
// The same for each of keys, the section looked up once; how many went.
std::size_t RemoveIniEntries(IniDocument& doc, std::string_view section, const std::vector<std::string_view>& keys);
// The entry of the key (in the section that counts) says its key, as spelled, "=" and value
// afterwards, in memory only, as PlanIniSet's rewrite of it would: its new bytes go at the end
// of text and the line points at them, so no new parse is needed. value trimmed and holdable;
// false when there is no such entry.
bool ReplaceIniValue(IniDocument& doc, std::string_view section, std::string_view key, std::string_view value);
// The text the file holds once the removed lines are dropped and the moved ones put back in
// their places: the remaining lines, one each with LF.
std::string CompactedIniText(const IniDocument& doc);
// Makes doc the parse of that text.
void CompactIni(IniDocument& doc);
