// SPDX-License-Identifier: GPL-3.0-or-later
// The profile service: VOK.INI in the directory GetWindowsDirectory gives, read and written
// by the rules of the Windows profile functions.
//
// file is a bare name, kept in GetWindowsDirectory(); anything else reads as missing and is
// never written. Section and key names match without regard to ASCII case, and blanks and
// tabs around the names and the value the caller gives are dropped. Reads never create or
// change anything. Each call sees the file as it is on disk at that moment (inside a write
// batch, as the batch has changed it). Each write takes the file's lock for itself, unless a
// ProfileLock (profile/profile_lock.h) of this process holds it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// $XDG_CONFIG_HOME/vok/ (default ~/.config/vok/), always ending in "/".
std::string GetWindowsDirectory();

// The decimal number the value begins with, wrapped to 16 bits; defaultValue when the key
// is absent or its value empty.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);

// key given: the value (or defaultValue) cut to size - 1 bytes and a terminator; returns its length.
// key null: the section's key names, each followed by a zero byte and the last by a second
// one; returns the count without that final zero; 0 for a missing or empty section. Names
// that do not fit are cut, and the list still ends in two zero bytes.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* file);

// value given: the key holds it afterwards. value null: the key is gone afterwards.
// Returns false when the write failed (the file is then as it was) or the format cannot hold
// the key or value: CR or LF anywhere; in a key an "=", a leading "[" or ";", or no text at all.
// A null section or key is refused too. Writing what is already there touches nothing.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

struct ProfileEntry {
  std::string key;
  std::string value;
};

// The entry of key from one look at the file: its name as the file spells it (the first of the
// keys that match it without regard to case) and its value; false when the section holds no
// such key.
bool GetProfileEntry(const char* section, const char* key, ProfileEntry* entry, const char* file);

struct IniDocument;
struct IniSection;

// One section as one look at the file found it, for a run of lookups that would each look at
// the file again, or a walk over a big section that copies nothing. Its names and values are
// views into the parse: they hold only while the function ReadProfileSection was given runs,
// and that function makes no profile call itself.
class ProfileSectionView {
 public:
  ProfileSectionView(const IniDocument* doc, const IniSection* section) : doc_(doc), section_(section) {}
  // The entry of key (trimmed here, matched without regard to case): its name as the file spells
  // it and its value; false when the section holds no such key.
  bool Find(std::string_view key, std::string_view* spelled, std::string_view* value) const;
  // How many keys the section holds.
  std::size_t Size() const;
  // Makes ready for many lookups: a big section answers a few by scanning its text, and is taken
  // apart (its lines and a table of its keys) for more.
  void ExpectManyLookups() const;
  // Every key with its value, in file order.
  void ForEach(const std::function<void(std::string_view key, std::string_view value)>& visit) const;

 private:
  const IniDocument* doc_;
  const IniSection* section_;  // nullptr: the file holds no such section
};
void ReadProfileSection(const char* section, const char* file, const std::function<void(const ProfileSectionView&)>& read);

// Every key of the section that counts, with its value, in file order, from one look at the file.
// A value among them reads as GetPrivateProfileInt would read it through ProfileInteger.
std::vector<ProfileEntry> GetProfileSectionEntries(const char* section, const char* file);
int ProfileInteger(std::string_view value, int defaultValue);

// Every one of keys gone from the section afterwards, in one write of the file (inside an open
// batch, as part of it); false when the write failed, and the file is then as it was.
bool DeleteProfileKeys(const char* section, const std::vector<std::string>& keys, const char* file);

// False when writes to the file are refused before they are tried: its write bit is clear for
// the running user (a link judged by its target), or the name is not a bare file name.
bool ProfileWritable(const char* file);

// A write batch on one profile file, for a run of writes that would otherwise each rewrite it.
// While it is open this process holds the file's exclusive lock (other writers wait; opening
// it makes the directory and the lock file as a write does): its own, or the ProfileLock's that
// holds the file. Every write and delete made through the calls above on that file changes only
// the parse in memory, which the reads of this process see. End then writes the file once (the
// whole new file beside the old, flushed, renamed over it), or not at all when its content came
// out unchanged: a process killed inside a batch leaves the file as it was before it. A batch is
// one write: it never lasts across anything that waits on the user or on another run of VOK.
//
// It does not open (Open() false) when a batch is open already, for a name that is not a bare
// file name, or when the file cannot be locked or is there but not ours to write; the calls then
// work as without a batch (the last case refuses each write). End closes it and lets go of a
// lock of its own; false when its writes could not be put on disk, which then holds the old
// content. A batch that did not open, or has ended, ends again at once with true; the end of the
// object ends it.
class ProfileBatch {
 public:
  explicit ProfileBatch(const char* file);
  ~ProfileBatch() { End(); }
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;
  bool Open() const { return open_; }
  bool End();

 private:
  bool open_ = false;
};
