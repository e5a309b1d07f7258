// SPDX-License-Identifier: GPL-3.0-or-later
// VOK.INI's lock as one command holds it: when it is held, when it is let go and taken again,
// and what a holder must look at again afterwards. (It lives in profile.cpp, beside the state of
// the profile service, whose calls work under it.)
#pragma once

#include "platform/message_box.h"

// The only way to hold VOK.INI's exclusive lock across steps of one's own (a file put in the
// recover directory and its entry written; a listing and the command that acts on it). While it
// is held, other runs' writes wait, and this process's profile calls and batches on the file work
// under it instead of locking for themselves. One command holds one for its life; one ProfileLock
// at a time holds the file (a second one's Take is refused).
//
// Held from Take() (or a Keep() that finds it let go) until LetGo() or the end of the object.
// Between those it is let go whole for a while and taken again, without the holder asking:
//  - while a message box waits on the user (the boxes do it, through the ReleaseWhileWaiting
//    that the first ProfileLock gives them);
//  - through the long part of a copy (the mover does it, with a Meanwhile);
//  - for a moment every 20 ms of a stretch of Keep() calls, so that a waiting run gets its turn.
// Each time it is taken afresh a new turn begins. What this process looked at during a turn (VOK.INI,
// and the recover directory, which VOK's runs change only under this lock) stands for the rest of
// that turn; once the turn has ended it must be looked at again. A holder notes a Moment with
// what it looked at and asks HeldSince (or UnchangedSince, when this process's own writes to
// VOK.INI matter too) before it relies on it.
class ProfileLock {
 public:
  // A point in one turn, as a holder notes it beside what it looked at then.
  struct Moment {
    unsigned long turn = 0;     // 0: the lock was not held
    unsigned long changes = 0;  // this process's writes to the file during that turn, until then
  };

  explicit ProfileLock(const char* file);
  virtual ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Waits for other runs and holds the lock; true at once when it is held already. False when it
  // cannot be taken (a name that is not a bare file name, no lock file to be had, a batch open,
  // or another ProfileLock holding the file): the profile calls then lock for themselves.
  bool Take();
  // Ends the hold. What the turn kept still is not noted (see BeforeLettingGoAWhile).
  void LetGo();
  bool Held() const;

  // One step of a long run of steps that each check or write under the lock: the lock is taken
  // when it is not held, and after 20 ms of steps in one turn it is let go whole, this process
  // steps aside for a moment, and it is taken again in a new turn. Call it before each step.
  void Keep();

  Moment Now() const;
  // True while the lock has been held without a break since the moment: no other run can have
  // changed VOK.INI or the recover directory since.
  bool HeldSince(const Moment& moment) const;
  // HeldSince, and this process has not written the file since either: every entry is as it was.
  bool UnchangedSince(const Moment& moment) const;

  // Lets the lock go for as long as it lives, when it is held, and takes it again at its end in
  // a new turn: for the long part of a copy. nullptr: nothing is held, nothing is done.
  class Meanwhile {
   public:
    explicit Meanwhile(ProfileLock* lock);
    ~Meanwhile();
    Meanwhile(const Meanwhile&) = delete;
    Meanwhile& operator=(const Meanwhile&) = delete;

   private:
    ProfileLock* lock_;
    bool letGo_;
  };

 protected:
  // Called while the lock is still held, just before it is let go for a while (a box, a copy, a
  // stretch's step aside): the moment to note whatever the turn was keeping still.
  virtual void BeforeLettingGoAWhile() {}

 private:
  bool Pause();
  void Resume();
  static void* PauseForBox();
  static void ResumeAfterBox(void* paused);

  const char* file_;
  bool held_ = false;
  bool paused_ = false;  // let go for a while, to be taken again
  unsigned long turn_ = 0;
  long long keptSinceNs_ = 0;  // the first Keep of this turn, 0 before it
};
