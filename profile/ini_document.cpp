// SPDX-License-Identifier: GPL-3.0-or-later
// The profile file's text rules: lines, sections, keys and values, and the edits of one key.
#include "profile/ini_document.h"

#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Some editors begin a UTF-8 file with this mark. It is not part of the first line's content,
// and a file that had it keeps it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool StartsWithMark(const std::string& text) { return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0; }

// A rebuilt text keeps the mark the old text began with, whatever became of its first line.
void KeepMark(const std::string& old, std::string& rebuilt) {
  if (StartsWithMark(old) && !StartsWithMark(rebuilt)) rebuilt.insert(0, kByteOrderMark);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Narrows [begin, end) of the text to its part without blanks or tabs at either end.
void Trim(const std::string& text, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

std::size_t FindIn(const std::string& text, char c, std::size_t begin, std::size_t end) {
  const void* hit = std::memchr(text.data() + begin, c, end - begin);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

std::size_t FindLastIn(const std::string& text, char c, std::size_t begin, std::size_t end) {
  for (std::size_t at = end; at > begin; --at) {
    if (text[at - 1] == c) return at - 1;
  }
  return kNone;
}

// Sorts one line's content into its kind and the places of its name and value.
IniLine ClassifyLine(const std::string& text, std::size_t begin, std::size_t end) {
  IniLine line;
  line.begin = begin;
  line.length = end - begin;
  std::size_t from = begin, to = end;
  Trim(text, from, to);
  line.trimmedEmpty = from == to;
  // A zero byte would end a name early on the way out, so such a line is never an entry.
  if (line.trimmedEmpty || FindIn(text, '\0', begin, end) != kNone) return line;
  if (text[from] == ';') return line;
  if (text[from] == '[') {
    std::size_t close = FindLastIn(text, ']', from + 1, to);
    std::size_t nameBegin = from + 1, nameEnd = close == kNone ? to : close;
    Trim(text, nameBegin, nameEnd);
    line.kind = IniLineKind::Section;
    line.nameBegin = nameBegin;
    line.nameLength = nameEnd - nameBegin;
    return line;
  }
  std::size_t equals = FindIn(text, '=', from, to);
  if (equals == kNone) return line;
  std::size_t keyBegin = from, keyEnd = equals;
  Trim(text, keyBegin, keyEnd);
  if (keyBegin == keyEnd) return line;  // "=value" names nothing that could be listed
  std::size_t valueBegin = equals + 1, valueEnd = to;
  Trim(text, valueBegin, valueEnd);
  line.kind = IniLineKind::Entry;
  line.nameBegin = keyBegin;
  line.nameLength = keyEnd - keyBegin;
  line.valueBegin = valueBegin;
  line.valueLength = valueEnd - valueBegin;
  return line;
}

std::string_view NameOf(const std::string& text, const IniLine& line) {
  return std::string_view(text).substr(line.nameBegin, line.nameLength);
}

// Where the line that begins at offset ends: its first CR or LF, or limit (the end of its
// section: bytes set anew by ReplaceIniValue may follow the last line). A text without CR has
// lines ended by LF alone, which memchr finds fastest.
std::size_t LineEnd(const IniDocument& doc, std::size_t offset, std::size_t limit) {
  const std::string& text = doc.text;
  if (!doc.carriageReturns) {
    const std::size_t end = FindIn(text, '\n', offset, limit);
    return end == kNone ? limit : end;
  }
  std::size_t end = offset;
  while (end < limit && text[end] != '\n' && text[end] != '\r') ++end;
  return end;
}

// Where the next line begins after a line that ends at end.
std::size_t NextLine(const std::string& text, std::size_t end) {
  if (end >= text.size()) return text.size();
  return end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
}

// The same within a section: never past its end.
std::size_t NextLineIn(const IniDocument& doc, const IniSection& section, std::size_t end) {
  return std::min(NextLine(doc.text, end), section.bodyEnd);
}

// The line that begins at offset and ends at end, sorted into its kind; the first line of a
// text with a byte order mark is read without it.
IniLine LineAt(const std::string& text, std::size_t offset, std::size_t end) {
  const std::size_t contentBegin = offset == 0 && StartsWithMark(text) ? std::min(kByteOrderMark.size(), end) : offset;
  IniLine line = ClassifyLine(text, contentBegin, end);
  line.begin = offset;
  line.length = end - offset;
  return line;
}

// What the key tables of a section ask for a line's name.
auto LineNames(const IniDocument& doc, const IniSectionLines& parsed) {
  return [&doc, &parsed](std::size_t line) { return NameOf(doc.text, parsed.lines[line]); };
}

bool Untouched(const IniSection& section) {
  return section.parsed.lines.empty() && section.parsed.parsedEnd <= section.bodyBegin;
}

// Lines taken out before the section was taken apart, in the order of the text.
std::vector<std::pair<std::size_t, std::size_t>> SortedSpans(const IniSectionLines& parsed) {
  std::vector<std::pair<std::size_t, std::size_t>> spans = parsed.removedSpans;
  std::sort(spans.begin(), spans.end());
  return spans;
}

// Takes apart the lines of the section's body that are not yet: from where the last look ended
// (its start, the first time) to its end. A line taken out as a span stays out.
void TakeApart(const IniDocument& doc, const IniSection& section) {
  IniSectionLines& parsed = section.parsed;
  std::size_t at = std::max(parsed.parsedEnd, section.bodyBegin);
  if (at >= section.bodyEnd) return;
  // Room for every line at once: a big section is not copied as it grows.
  if (!doc.carriageReturns) {
    std::size_t count = 0;
    for (std::size_t from = at; from < section.bodyEnd; ++count) {
      const std::size_t end = FindIn(doc.text, '\n', from, section.bodyEnd);
      from = end == kNone ? section.bodyEnd : end + 1;
    }
    // A section that grows a line at a time (an append each) grows its room as a vector does:
    // room for exactly one more line each time would copy every line each time.
    const std::size_t needed = parsed.lines.size() + count;
    if (needed > parsed.lines.capacity()) parsed.lines.reserve(std::max(needed, 2 * parsed.lines.capacity()));
    if (section.counts) parsed.keyIndex.Reserve(parsed.keyIndex.Size() + count);
  }
  const std::vector<std::pair<std::size_t, std::size_t>> spans = SortedSpans(parsed);
  auto span = std::lower_bound(spans.begin(), spans.end(), std::make_pair(at, std::size_t{0}));
  while (at < section.bodyEnd) {
    const std::size_t end = LineEnd(doc, at, section.bodyEnd);
    const std::size_t lineIndex = parsed.lines.size();
    parsed.lines.push_back(LineAt(doc.text, at, end));
    IniLine& line = parsed.lines.back();
    if (span != spans.end() && span->first == at) {
      line.removed = true;
      ++span;
    } else if (line.kind == IniLineKind::Entry && section.counts) {
      if (parsed.keyIndex.Insert(lineIndex, LineNames(doc, parsed))) {
        parsed.keyLines.push_back(lineIndex);
      } else {
        parsed.duplicateKeys = true;
      }
    }
    at = NextLine(doc.text, end);
  }
  parsed.parsedEnd = section.bodyEnd;
  // What the scans found stays readable: their lines are copies.
}

// The key with its ASCII letters in lower case.
std::string Folded(std::string_view key) {
  std::string folded(key);
  for (char& c : folded) c = LowerAscii(c);
  return folded;
}

// The line that begins at lineStart is an entry of key, whose text stands at keyAt (after the
// line's blanks): blanks and "=" follow the key, and the whole line says so.
bool EntryOfKeyAt(const IniDocument& doc, const IniSection& section, std::string_view key, std::size_t lineStart,
                  std::size_t keyAt, const std::vector<std::pair<std::size_t, std::size_t>>& spans, IniLine* line) {
  const std::string& text = doc.text;
  std::size_t q = keyAt + key.size();
  while (q < section.bodyEnd && IsBlank(text[q])) ++q;
  if (q >= section.bodyEnd || text[q] != '=') return false;
  const std::size_t end = LineEnd(doc, lineStart, section.bodyEnd);
  if (q >= end) return false;
  *line = LineAt(text, lineStart, end);
  const auto span = std::lower_bound(spans.begin(), spans.end(), std::make_pair(lineStart, std::size_t{0}));
  const bool removed = span != spans.end() && span->first == lineStart;
  return line->kind == IniLineKind::Entry && !removed && SameIgnoringAsciiCase(NameOf(text, *line), key);
}

// Every entry line of key in the section's body, found by a scan of its text that takes no line
// apart unless the key stands at its start: a lookup in a big section costs no table of all of
// them. A line is passed over at its first byte after blanks unless that begins the key.
std::vector<IniLine> ScanForKey(const IniDocument& doc, const IniSection& section, std::string_view key) {
  std::vector<IniLine> found;
  const std::string& text = doc.text;
  const std::vector<std::pair<std::size_t, std::size_t>> spans = SortedSpans(section.parsed);
  const char* const data = text.data();
  const std::size_t limit = section.bodyEnd;
  const std::string folded = Folded(key);
  auto keyStandsAt = [&](std::size_t p) {
    if (limit - p <= folded.size()) return false;
    std::size_t k = 0;
    while (k < folded.size() && LowerAscii(data[p + k]) == folded[k]) ++k;
    return k == folded.size();
  };
  for (std::size_t at = section.bodyBegin; at < limit;) {
    std::size_t p = at == 0 && StartsWithMark(text) ? std::min(kByteOrderMark.size(), limit) : at;
    while (p < limit && IsBlank(data[p])) ++p;
    if (keyStandsAt(p)) {
      IniLine line;
      if (EntryOfKeyAt(doc, section, key, at, p, spans, &line)) found.push_back(line);
    }
    // On to the next line: where LF alone ends lines, memchr finds it from here.
    if (!doc.carriageReturns) {
      const void* next = std::memchr(data + p, '\n', limit - p);
      at = next == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(next) - data) + 1;
    } else {
      at = NextLineIn(doc, section, LineEnd(doc, p, limit));
    }
  }
  return found;
}

// What a scan found of key in a section not yet taken apart, scanning it now if need be; nullptr
// when the section is to be taken apart instead: it is small, or scans have cost what that would.
constexpr std::size_t kScansBeforeTakingApart = 2;

IniKeyScan* ScannedKey(const IniDocument& doc, const IniSection& section, std::string_view key) {
  if (!Untouched(section) || key.empty()) return nullptr;
  IniSectionLines& parsed = section.parsed;
  const std::string folded = Folded(key);
  for (IniKeyScan& scan : parsed.scans) {
    if (scan.folded == folded) return &scan;
  }
  const std::size_t size = section.bodyEnd - section.bodyBegin;
  if (size < doc.scanFrom || parsed.scannedBytes >= kScansBeforeTakingApart * size) return nullptr;
  parsed.scannedBytes += size;
  parsed.scans.push_back({folded, ScanForKey(doc, section, key)});
  return &parsed.scans.back();
}

// Finds the headers in the text from offset on, which starts a line: the lines before the first
// of them belong to the last section, each header starts a new one. Nothing else is taken apart:
// only the lines whose first byte after blanks is "[" are looked at, and memchr finds those.
std::size_t LineStartBefore(const std::string& text, std::size_t offset, std::size_t from) {
  for (std::size_t at = offset; at > from; --at) {
    if (text[at - 1] == '\n' || text[at - 1] == '\r') return at;
  }
  return from;
}

void FindHeadersFrom(IniDocument& doc, std::size_t offset) {
  const std::string& text = doc.text;
  if (doc.sections.empty()) doc.sections.push_back(IniSection{});
  std::size_t next = offset;  // where the search goes on: the start of a line
  while (next < text.size()) {
    const std::size_t bracket = FindIn(text, '[', next, text.size());
    if (bracket == kNone) break;
    const std::size_t at = LineStartBefore(text, bracket, next);
    const std::size_t end = LineEnd(doc, bracket, text.size());
    next = NextLine(text, end);
    std::size_t first = at == 0 && StartsWithMark(text) ? std::min(kByteOrderMark.size(), end) : at;
    while (first < bracket && IsBlank(text[first])) ++first;
    if (first != bracket) continue;  // a "[" inside a line
    const IniLine line = LineAt(text, at, end);
    if (line.kind != IniLineKind::Section) continue;
    doc.sections.back().bodyEnd = at;
    IniSection section;
    section.hasHeader = true;
    section.header = line;
    section.bodyBegin = next;
    section.counts = doc.sectionIndex.try_emplace(std::string(NameOf(text, line)), doc.sections.size()).second;
    section.parsed.parsedEnd = next;
    doc.sections.push_back(std::move(section));
  }
  doc.sections.back().bodyEnd = text.size();
}

// What must come before appended lines so that they start a line of their own.
std::string_view LineBreakBeforeAppend(const std::string& text) {
  if (text.empty() || text.back() == '\n' || text.back() == '\r') return {};
  return "\n";
}

// One line of one section changed, or lines after one of its lines (or its header) added, or
// some of its lines dropped: by their numbers, or, in a section not taken apart, as spans.
struct LineChanges {
  static constexpr std::size_t kAfterHeader = kNone - 1;
  const IniSection* section = nullptr;
  std::size_t replaceLine = kNone;
  std::string_view replacement;
  std::size_t insertAfter = kNone;
  std::string_view insertion;
  const std::vector<bool>* removed = nullptr;
  std::vector<std::pair<std::size_t, std::size_t>> removedSpans;
};

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.push_back('\n');
}

// A body nobody has taken apart, its lines ended with LF and those taken out left out: as it
// stands between them, or line by line where it has CRs.
void AppendBody(const IniDocument& doc, const IniSection& section,
                std::vector<std::pair<std::size_t, std::size_t>> spans, std::string& out) {
  if (section.bodyBegin >= section.bodyEnd) return;
  std::sort(spans.begin(), spans.end());
  const std::string_view text = doc.text;
  if (!doc.carriageReturns) {
    std::size_t from = section.bodyBegin;
    for (const auto& [begin, end] : spans) {
      out.append(text.substr(from, begin - from));
      from = end;
    }
    out.append(text.substr(from, section.bodyEnd - from));
    if (!out.empty() && out.back() != '\n' && from < section.bodyEnd) out.push_back('\n');
    return;
  }
  auto span = spans.begin();
  for (std::size_t at = section.bodyBegin; at < section.bodyEnd;) {
    const std::size_t end = LineEnd(doc, at, section.bodyEnd);
    if (span != spans.end() && span->first == at) {
      ++span;
    } else {
      AppendLine(out, text.substr(at, end - at));
    }
    at = NextLine(doc.text, end);
  }
}

// The whole file again, one line each with LF, the untouched lines byte for byte.
std::string Rebuild(const IniDocument& doc, const LineChanges& changes) {
  std::string out;
  out.reserve(doc.text.size() + changes.insertion.size() + changes.replacement.size() + 2);
  const std::string_view text = doc.text;
  for (const IniSection& section : doc.sections) {
    const bool changed = &section == changes.section;
    if (section.hasHeader) AppendLine(out, text.substr(section.header.begin, section.header.length));
    if (changed && changes.insertAfter == LineChanges::kAfterHeader) AppendLine(out, changes.insertion);
    // A section no edit takes apart and nobody has read is copied as it stands.
    if (Untouched(section) && (!changed || changes.removed == nullptr)) {
      std::vector<std::pair<std::size_t, std::size_t>> spans = section.parsed.removedSpans;
      if (changed) spans.insert(spans.end(), changes.removedSpans.begin(), changes.removedSpans.end());
      AppendBody(doc, section, std::move(spans), out);
      continue;
    }
    const std::vector<IniLine>& lines = IniLinesOf(doc, section).lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const IniLine& line = lines[i];
      const bool keep = !line.removed && !(changed && changes.removed && (*changes.removed)[i]);
      if (keep && changed && i == changes.replaceLine) {
        AppendLine(out, changes.replacement);
      } else if (keep) {
        AppendLine(out, text.substr(line.begin, line.length));
      }
      if (changed && i == changes.insertAfter) AppendLine(out, changes.insertion);
    }
  }
  KeepMark(doc.text, out);
  return out;
}

IniSection* CountingSection(IniDocument& doc, std::string_view section) {
  auto found = doc.sectionIndex.find(section);
  return found == doc.sectionIndex.end() ? nullptr : &doc.sections[found->second];
}

// The span a line takes in its section: from its start to the next line's.
std::pair<std::size_t, std::size_t> SpanOf(const IniDocument& doc, const IniSection& section, const IniLine& line) {
  return {line.begin, NextLineIn(doc, section, line.begin + line.length)};
}

}  // namespace

std::string_view TrimIniText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

bool Holds(std::string_view text, char c) { return std::memchr(text.data(), c, text.size()) != nullptr; }

}  // namespace

bool IniCanHoldValue(std::string_view value) { return !Holds(value, '\r') && !Holds(value, '\n'); }

bool IniCanHoldSection(std::string_view section) { return IniCanHoldValue(section); }

bool IniCanHoldKey(std::string_view key) {
  if (key.empty() || key.front() == '[' || key.front() == ';') return false;
  return IniCanHoldValue(key) && !Holds(key, '=');
}

IniDocument ParseIni(std::string text) {
  IniDocument doc;
  doc.text = std::move(text);
  doc.carriageReturns = Holds(doc.text, '\r');
  FindHeadersFrom(doc, 0);
  return doc;
}

const IniSectionLines& IniLinesOf(const IniDocument& doc, const IniSection& section) {
  if (section.parsed.parsedEnd < section.bodyEnd) TakeApart(doc, section);
  return section.parsed;
}

const IniSection* FindIniSection(const IniDocument& doc, std::string_view section) {
  auto found = doc.sectionIndex.find(section);
  return found == doc.sectionIndex.end() ? nullptr : &doc.sections[found->second];
}

const IniLine* FindIniEntryIn(const IniDocument& doc, const IniSection& section, std::string_view key) {
  if (const IniKeyScan* scan = ScannedKey(doc, section, key)) return scan->lines.empty() ? nullptr : &scan->lines.front();
  const IniSectionLines& parsed = IniLinesOf(doc, section);
  const std::size_t line = parsed.keyIndex.Find(key, LineNames(doc, parsed));
  return line == CaseBlindTable::kNone ? nullptr : &parsed.lines[line];
}

const IniLine* FindIniEntry(const IniDocument& doc, std::string_view section, std::string_view key) {
  const IniSection* found = FindIniSection(doc, section);
  return found ? FindIniEntryIn(doc, *found, key) : nullptr;
}

std::string_view IniLineName(const IniDocument& doc, const IniLine& line) {
  return std::string_view(doc.text).substr(line.nameBegin, line.nameLength);
}

std::string_view IniLineValue(const IniDocument& doc, const IniLine& line) {
  return std::string_view(doc.text).substr(line.valueBegin, line.valueLength);
}

int ParseIniInteger(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && IsBlank(value[at])) ++at;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  std::uint32_t wrapped = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    wrapped = (wrapped * 10 + static_cast<std::uint32_t>(value[at] - '0')) & 0xFFFFu;
  }
  if (negative) wrapped = (0x10000u - wrapped) & 0xFFFFu;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(wrapped));
}

IniEdit PlanIniSet(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view value) {
  const IniSection* found = FindIniSection(doc, section);
  if (!found) {
    std::string text(LineBreakBeforeAppend(doc.text));
    text.append("[").append(section).append("]\n").append(key).append("=").append(value).append("\n");
    return {IniEditKind::Append, std::move(text)};
  }
  if (const IniLine* existing = FindIniEntryIn(doc, *found, key)) {
    if (IniLineValue(doc, *existing) == value) return {};
    const IniSectionLines& parsed = IniLinesOf(doc, *found);
    const std::size_t at = parsed.keyIndex.Find(key, LineNames(doc, parsed));
    const IniLine& line = parsed.lines[at];
    std::string replacement(IniLineName(doc, line));
    replacement.append("=").append(value);
    LineChanges changes;
    changes.section = found;
    changes.replaceLine = at;
    changes.replacement = replacement;
    return {IniEditKind::Rewrite, Rebuild(doc, changes)};
  }
  std::string newLine(key);
  newLine.append("=").append(value);
  if (found == &doc.sections.back()) {
    std::string text(LineBreakBeforeAppend(doc.text));
    text.append(newLine).append("\n");
    return {IniEditKind::Append, std::move(text)};
  }
  // After the section's last line that is not blank, so the blank lines before the next
  // header stay where they are.
  const IniSectionLines& parsed = IniLinesOf(doc, *found);
  LineChanges changes;
  changes.section = found;
  changes.insertAfter = LineChanges::kAfterHeader;
  for (std::size_t i = parsed.lines.size(); i > 0; --i) {
    if (!parsed.lines[i - 1].trimmedEmpty) {
      changes.insertAfter = i - 1;
      break;
    }
  }
  changes.insertion = newLine;
  return {IniEditKind::Rewrite, Rebuild(doc, changes)};
}

IniEdit PlanIniDelete(const IniDocument& doc, std::string_view section, std::string_view key) {
  const IniSection* found = FindIniSection(doc, section);
  if (!found || FindIniEntryIn(doc, *found, key) == nullptr) return {};
  LineChanges changes;
  changes.section = found;
  // A section scanned, not taken apart, loses the lines the scan found.
  if (const IniKeyScan* scan = ScannedKey(doc, *found, key)) {
    for (const IniLine& line : scan->lines) changes.removedSpans.push_back(SpanOf(doc, *found, line));
    return {IniEditKind::Rewrite, Rebuild(doc, changes)};
  }
  const std::vector<IniLine>& lines = IniLinesOf(doc, *found).lines;
  std::vector<bool> removed(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == IniLineKind::Entry && SameIgnoringAsciiCase(IniLineName(doc, lines[i]), key)) removed[i] = true;
  }
  changes.removed = &removed;
  return {IniEditKind::Rewrite, Rebuild(doc, changes)};
}

namespace {

bool RemoveFromSection(IniDocument& doc, IniSection& found, std::string_view key) {
  IniSectionLines& parsed = found.parsed;
  // A section not taken apart loses the scanned lines of the key as spans.
  if (IniKeyScan* scan = ScannedKey(doc, found, key)) {
    if (scan->lines.empty()) return false;
    for (const IniLine& line : scan->lines) parsed.removedSpans.push_back(SpanOf(doc, found, line));
    doc.removedLines += scan->lines.size();
    scan->lines.clear();
    return true;
  }
  IniLinesOf(doc, found);
  const std::size_t first = parsed.keyIndex.Take(key, LineNames(doc, parsed));
  if (first == CaseBlindTable::kNone) return false;
  // keyLines keeps the line, marked removed, until CompactIni: taking it out here would cost
  // the length of the section for every key removed.
  parsed.lines[first].removed = true;
  ++doc.removedLines;
  // Later lines of the same key would come to light once the first is gone; only a section
  // known to repeat a key is searched for them.
  if (parsed.duplicateKeys) {
    for (std::size_t i = first + 1; i < parsed.lines.size(); ++i) {
      IniLine& line = parsed.lines[i];
      if (line.kind == IniLineKind::Entry && !line.removed && SameIgnoringAsciiCase(IniLineName(doc, line), key)) {
        line.removed = true;
        ++doc.removedLines;
      }
    }
  }
  return true;
}

}  // namespace

bool RemoveIniEntry(IniDocument& doc, std::string_view section, std::string_view key) {
  IniSection* found = CountingSection(doc, section);
  if (found == nullptr) return false;
  return RemoveFromSection(doc, *found, key);
}

std::size_t RemoveIniEntries(IniDocument& doc, std::string_view section, const std::vector<std::string_view>& keys) {
  IniSection* found = CountingSection(doc, section);
  if (found == nullptr) return 0;
  std::size_t removed = 0;
  for (std::string_view key : keys) removed += RemoveFromSection(doc, *found, key) ? 1 : 0;
  return removed;
}

bool ReplaceIniValue(IniDocument& doc, std::string_view section, std::string_view key, std::string_view value) {
  IniSection* found = CountingSection(doc, section);
  if (found == nullptr) return false;
  IniSectionLines& parsed = found->parsed;
  IniLinesOf(doc, *found);
  const std::size_t at = parsed.keyIndex.Find(key, LineNames(doc, parsed));
  if (at == CaseBlindTable::kNone) return false;
  IniLine& entry = parsed.lines[at];
  // The name is copied first: the text it lies in may move as it grows.
  std::string replacement(IniLineName(doc, entry));
  replacement.append("=").append(value);
  entry.begin = doc.text.size();
  entry.length = replacement.size();
  entry.nameBegin = entry.begin;
  entry.valueBegin = entry.begin + entry.nameLength + 1;
  entry.valueLength = value.size();
  doc.text.append(replacement);
  ++doc.movedLines;
  return true;
}

std::string CompactedIniText(const IniDocument& doc) {
  if (doc.removedLines == 0 && doc.movedLines == 0) return doc.text;
  return Rebuild(doc, LineChanges{});
}

namespace {

// doc made the parse of text, as it was told to read.
void ParseAgain(IniDocument& doc, std::string text) {
  const std::size_t scanFrom = doc.scanFrom;
  doc = ParseIni(std::move(text));
  doc.scanFrom = scanFrom;
}

}  // namespace

void CompactIni(IniDocument& doc) {
  if (doc.removedLines == 0 && doc.movedLines == 0) return;
  ParseAgain(doc, CompactedIniText(doc));
}

void ApplyIniAppend(IniDocument& doc, std::string_view appended) {
  const std::size_t offset = doc.text.size();
  const bool startsLine = doc.text.empty() || doc.text.back() == '\n' ||
                          (doc.text.back() == '\r' && (appended.empty() || appended.front() != '\n'));
  doc.text.append(appended);
  if (!startsLine) {
    ParseAgain(doc, std::move(doc.text));
    return;
  }
  doc.carriageReturns = doc.carriageReturns || Holds(appended, '\r');
  // The last section's body grows: what of it was taken apart stays, the rest waits as before;
  // what scans found of it may have new lines now.
  if (!doc.sections.empty()) doc.sections.back().parsed.scans.clear();
  FindHeadersFrom(doc, offset);
}
