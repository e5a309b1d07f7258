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

// What the key tables ask for a line's name.
auto LineNames(const IniDocument& doc) {
  return [&doc](std::size_t line) { return NameOf(doc.text, doc.lines[line]); };
}

// Takes apart the text from offset on, which starts a line, continuing the last section.
void ParseFrom(IniDocument& doc, std::size_t offset) {
  const std::string& text = doc.text;
  std::size_t current = doc.sections.empty() ? kNone : doc.sections.size() - 1;
  std::size_t at = offset;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::size_t contentBegin = at == 0 && StartsWithMark(text) ? std::min(kByteOrderMark.size(), end) : at;
    IniLine line = ClassifyLine(text, contentBegin, end);
    line.begin = at;
    line.length = end - at;
    const std::size_t lineIndex = doc.lines.size();
    doc.lines.push_back(line);
    if (line.kind == IniLineKind::Section) {
      if (current != kNone) doc.sections[current].endLine = lineIndex;
      IniSection section;
      section.headerLine = lineIndex;
      section.endLine = lineIndex + 1;
      section.counts = doc.sectionIndex.try_emplace(std::string(NameOf(text, line)), doc.sections.size()).second;
      doc.sections.push_back(std::move(section));
      current = doc.sections.size() - 1;
    } else if (line.kind == IniLineKind::Entry && current != kNone && doc.sections[current].counts) {
      IniSection& section = doc.sections[current];
      if (section.keyIndex.Insert(lineIndex, LineNames(doc))) {
        section.keyLines.push_back(lineIndex);
      } else {
        section.duplicateKeys = true;
      }
    }
    if (end < text.size()) end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    at = end;
  }
  if (current != kNone) doc.sections[current].endLine = doc.lines.size();
}

// What must come before appended lines so that they start a line of their own.
std::string_view LineBreakBeforeAppend(const std::string& text) {
  if (text.empty() || text.back() == '\n' || text.back() == '\r') return {};
  return "\n";
}

struct LineChanges {
  std::size_t replaceLine = kNone;
  std::string_view replacement;
  std::size_t insertAfter = kNone;
  std::string_view insertion;
  const std::vector<bool>* removed = nullptr;
};

// The whole file again, one line each with LF, the untouched lines byte for byte.
std::string Rebuild(const IniDocument& doc, const LineChanges& changes) {
  std::string out;
  out.reserve(doc.text.size() + changes.insertion.size() + changes.replacement.size() + doc.lines.size() + 2);
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const bool keep = !doc.lines[i].removed && !(changes.removed && (*changes.removed)[i]);
    if (keep && i == changes.replaceLine) {
      out.append(changes.replacement).push_back('\n');
    } else if (keep) {
      out.append(doc.text, doc.lines[i].begin, doc.lines[i].length).push_back('\n');
    }
    if (i == changes.insertAfter) {
      out.append(changes.insertion);
      out.push_back('\n');
    }
  }
  KeepMark(doc.text, out);
  return out;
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
  ParseFrom(doc, 0);
  return doc;
}

const IniSection* FindIniSection(const IniDocument& doc, std::string_view section) {
  auto found = doc.sectionIndex.find(section);
  return found == doc.sectionIndex.end() ? nullptr : &doc.sections[found->second];
}

const IniLine* FindIniEntry(const IniDocument& doc, std::string_view section, std::string_view key) {
  const IniSection* found = FindIniSection(doc, section);
  if (!found) return nullptr;
  const std::size_t line = found->keyIndex.Find(key, LineNames(doc));
  return line == CaseBlindTable::kNone ? nullptr : &doc.lines[line];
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
  if (const std::size_t at = found->keyIndex.Find(key, LineNames(doc)); at != CaseBlindTable::kNone) {
    const IniLine& line = doc.lines[at];
    if (IniLineValue(doc, line) == value) return {};
    std::string replacement(IniLineName(doc, line));
    replacement.append("=").append(value);
    LineChanges changes;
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
  LineChanges changes;
  changes.insertAfter = found->headerLine;
  for (std::size_t i = found->endLine; i > found->headerLine + 1; --i) {
    if (!doc.lines[i - 1].trimmedEmpty) {
      changes.insertAfter = i - 1;
      break;
    }
  }
  changes.insertion = newLine;
  return {IniEditKind::Rewrite, Rebuild(doc, changes)};
}

IniEdit PlanIniDelete(const IniDocument& doc, std::string_view section, std::string_view key) {
  const IniSection* found = FindIniSection(doc, section);
  if (!found || found->keyIndex.Find(key, LineNames(doc)) == CaseBlindTable::kNone) return {};
  std::vector<bool> removed(doc.lines.size(), false);
  for (std::size_t i = found->headerLine + 1; i < found->endLine; ++i) {
    const IniLine& line = doc.lines[i];
    if (line.kind == IniLineKind::Entry && SameIgnoringAsciiCase(IniLineName(doc, line), key)) removed[i] = true;
  }
  LineChanges changes;
  changes.removed = &removed;
  return {IniEditKind::Rewrite, Rebuild(doc, changes)};
}

namespace {

bool RemoveFromSection(IniDocument& doc, IniSection& found, std::string_view key) {
  const std::size_t first = found.keyIndex.Take(key, LineNames(doc));
  if (first == CaseBlindTable::kNone) return false;
  // keyLines keeps the line, marked removed, until CompactIni: taking it out here would cost
  // the length of the section for every key removed.
  doc.lines[first].removed = true;
  ++doc.removedLines;
  // Later lines of the same key would come to light once the first is gone; only a section
  // known to repeat a key is searched for them.
  if (found.duplicateKeys) {
    for (std::size_t i = first + 1; i < found.endLine; ++i) {
      IniLine& line = doc.lines[i];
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
  auto sectionAt = doc.sectionIndex.find(section);
  if (sectionAt == doc.sectionIndex.end()) return false;
  return RemoveFromSection(doc, doc.sections[sectionAt->second], key);
}

std::size_t RemoveIniEntries(IniDocument& doc, std::string_view section, const std::vector<std::string_view>& keys) {
  auto sectionAt = doc.sectionIndex.find(section);
  if (sectionAt == doc.sectionIndex.end()) return 0;
  IniSection& found = doc.sections[sectionAt->second];
  std::size_t removed = 0;
  for (std::string_view key : keys) removed += RemoveFromSection(doc, found, key) ? 1 : 0;
  return removed;
}

void ReplaceIniValue(IniDocument& doc, std::size_t line, std::string_view value) {
  IniLine& entry = doc.lines[line];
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
}

void CompactIni(IniDocument& doc) {
  if (doc.removedLines == 0 && doc.movedLines == 0) return;
  // newIndex[i]: the lines kept before line i, so also the new index of a kept line i and the
  // new end of a section that ended at i.
  std::vector<std::size_t> newIndex(doc.lines.size() + 1);
  std::vector<IniLine> kept;
  kept.reserve(doc.lines.size() - doc.removedLines);
  std::string text;
  text.reserve(doc.text.size() + doc.lines.size());
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    newIndex[i] = kept.size();
    const IniLine& line = doc.lines[i];
    if (line.removed) continue;
    IniLine moved = line;
    moved.begin = text.size();
    // Only the places a line has move with it; the others stay 0, as a parse leaves them.
    if (line.kind != IniLineKind::Other) moved.nameBegin = line.nameBegin - line.begin + moved.begin;
    if (line.kind == IniLineKind::Entry) moved.valueBegin = line.valueBegin - line.begin + moved.begin;
    text.append(doc.text, line.begin, line.length).push_back('\n');
    kept.push_back(moved);
  }
  newIndex[doc.lines.size()] = kept.size();
  if (StartsWithMark(doc.text) && !StartsWithMark(text)) {
    text.insert(0, kByteOrderMark);
    for (IniLine& line : kept) {
      line.begin += kByteOrderMark.size();
      if (line.kind != IniLineKind::Other) line.nameBegin += kByteOrderMark.size();
      if (line.kind == IniLineKind::Entry) line.valueBegin += kByteOrderMark.size();
    }
    if (!kept.empty()) {
      kept.front().begin = 0;
      kept.front().length += kByteOrderMark.size();
    }
  }
  for (IniSection& section : doc.sections) {
    section.headerLine = newIndex[section.headerLine];
    section.endLine = newIndex[section.endLine];
    std::erase_if(section.keyLines, [&](std::size_t line) { return doc.lines[line].removed; });
    for (std::size_t& line : section.keyLines) line = newIndex[line];
    section.keyIndex.RenumberAll([&](std::size_t line) { return newIndex[line]; });
  }
  doc.text = std::move(text);
  doc.lines = std::move(kept);
  doc.removedLines = 0;
  doc.movedLines = 0;
}

void ApplyIniAppend(IniDocument& doc, std::string_view appended) {
  const std::size_t offset = doc.text.size();
  const bool startsLine = doc.text.empty() || doc.text.back() == '\n' ||
                          (doc.text.back() == '\r' && (appended.empty() || appended.front() != '\n'));
  doc.text.append(appended);
  if (startsLine) {
    ParseFrom(doc, offset);
  } else {
    doc = ParseIni(std::move(doc.text));
  }
}
