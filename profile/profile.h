// SPDX-License-Identifier: GPL-3.0-or-later
// The profile service: VOK.INI in the directory GetWindowsDirectory gives, read and written
// by the rules of the Windows profile functions.
//
// file is a bare name, kept in GetWindowsDirectory(); anything else reads as missing and is
// never written. Section and key names match without regard to ASCII case, and blanks and
// tabs around the names and the value the caller gives are dropped. Reads never create or
// change anything. Each call sees the file as it is on disk at that moment (inside a write
// batch, as the batch has changed it).
#pragma once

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
// it makes the directory and the lock file as a write does), and every write and delete made
// through the calls above on that file changes only the parse in memory, which the reads of
// this process see. EndProfileBatch then writes the file once (the whole new file beside the
// old, flushed, renamed over it), or not at all when its content came out unchanged: a process
// killed inside a batch leaves the file as it was before it. Hold a batch only for a run of
// profile calls, never across anything that waits on the user or on another run of VOK.
//
// Begin returns false and opens nothing when a batch is already open, for a name that is not a
// bare file name, or when the file cannot be locked or is there but not ours to write; the
// calls then work as without a batch (the last case refuses each write). End closes the open
// batch and releases the lock; false when its writes could not be put on disk, which then holds
// the old content. With no batch open End does nothing and returns true.
bool BeginProfileBatch(const char* file);
bool EndProfileBatch();

// Holds the file's exclusive lock across steps of the caller's own that must not interleave
// with other runs' writes (a file put in the recover directory and its entry written): other
// writers wait, and this process's profile calls and batches on the file work under the held
// lock. Nested holds count; each is ended by one ReleaseProfileLock. False when the lock cannot
// be taken (the calls then lock for themselves). Never hold it across anything that waits on
// the user.
bool HoldProfileLock(const char* file);
void ReleaseProfileLock();

// While something waits on the user (a message box), a held lock is let go and taken again
// afterwards, so that no other run waits on the answer: Suspend returns how deep the hold was
// (0: none), Resume takes it again. What the file says must be looked at afresh after it.
int SuspendProfileLock();
void ResumeProfileLock(int depth);
// Called by Suspend while the lock is still held, just before it is let go (for a box, a copy,
// a stretch's turn): the moment to note whatever the hold was keeping still. nullptr: none.
void SetBeforeSuspendingProfileLock(void (*callback)());

// Which hold of the lock this process is in: 0 while it holds none, and a new number each time
// it takes the lock afresh (Resume included). A check made under one hold stands while the
// number stays the same.
unsigned long ProfileLockHoldNumber();

// A long run of steps that each check or write under the lock: it is taken once for a stretch
// of them rather than once each, and let go whole every few milliseconds (holds around it
// too) so that other runs get their turn. Keep comes before each step; the last hold ends with
// the stretch.
class ProfileLockStretch {
 public:
  explicit ProfileLockStretch(const char* file) : file_(file) {}
  ~ProfileLockStretch() { Let(); }
  ProfileLockStretch(const ProfileLockStretch&) = delete;
  ProfileLockStretch& operator=(const ProfileLockStretch&) = delete;
  void Keep();

 private:
  void Let();
  const char* file_;
  bool held_ = false;
  long long heldSinceNs_ = 0;
};
