// SPDX-License-Identifier: GPL-3.0-or-later
// A command's hold on the recover store.
#include "store/store_command.h"

#include "resources/names.h"

// lock_ is declared last, so directory_ and own_ already exist when it is built and outlast it.
StoreCommand::StoreCommand() : seen_(&own_), lock_(*this) {}

StoreCommand::StoreCommand(const Listing& seen) : seen_(&seen), lock_(*this) {}

Listing& StoreCommand::OwnListing() {
  seen_ = &own_;
  return own_;
}

StoreCommand::CommandLock::CommandLock(StoreCommand& command) : ProfileLock(kProfileFile), command_(command) {}

// Only own_ is noted: a listing passed in is const.
void StoreCommand::CommandLock::BeforeLettingGoAWhile() { command_.own_.NoteFacts(command_.directory_, *this); }
