// SPDX-License-Identifier: GPL-3.0-or-later
// One command on the recover store, and everything it keeps for its life: the recover directory
// opened once, VOK.INI's lock, and the listing the command acts on.
#pragma once

#include <string>

#include "platform/files.h"
#include "profile/profile_lock.h"
#include "store/listing.h"
#include "store/recover_directory.h"

// A drop run, a refresh of the window's list, Recover, Empty and each terminal command hold one
// StoreCommand from their start to their end, and every step of theirs reaches the recover
// directory, VOK.INI's lock and the listing through it. Nothing else holds the lock.
//
// The lock (Lock(), see profile/profile_lock.h for its moments) is not held until the command
// takes it: a terminal command from its listing to its end, Recover and a drop in stretches
// (Keep) with each item's placing and entry in one turn, Empty from its first look to its last
// entry. Whenever it is let go for a while (a box, a copy, a stretch's step aside), the command
// first looks at the files its listing left for later, so that the listing can still tell them
// from files that take their names meanwhile. After any let-go, what a step checked in an
// earlier turn is checked again: ListedUnchanged and ProfileLock::HeldSince say when it need
// not be.
class StoreCommand {
 public:
  // A command that acts on what it lists itself (or on nothing listed).
  StoreCommand();
  // A command that acts on what an earlier one listed and the user saw (the window's list): seen
  // must outlive it.
  explicit StoreCommand(const Listing& seen);
  StoreCommand(const StoreCommand&) = delete;
  StoreCommand& operator=(const StoreCommand&) = delete;

  const RecoverDirectory& Directory() const { return directory_; }
  ProfileLock& Lock() { return lock_; }

  // Where the command's own listing is made; from then on it is the one the command acts on.
  Listing& OwnListing();
  // The listing the command acts on: its own, or the one it was given.
  const Listing& Seen() const { return *seen_; }
  // The own listing, taken away to be kept beyond the command (the window keeps what it shows).
  Listing TakeListing() { return std::move(own_); }

  // The listing's checks, at the lock's moment now.
  bool ListedUnchanged(const std::string& displayText) { return seen_->Unchanged(displayText, lock_); }
  bool StillTheListedFile(const std::string& name, const EntryFacts& facts) {
    return seen_->StillTheListedFile(name, facts, lock_);
  }

 private:
  // The lock, which notes the listing's facts before it lets go for a while.
  class CommandLock final : public ProfileLock {
   public:
    explicit CommandLock(StoreCommand& command);

   private:
    void BeforeLettingGoAWhile() override;
    StoreCommand& command_;
  };

  RecoverDirectory directory_;
  Listing own_;
  const Listing* seen_;
  CommandLock lock_;
};
