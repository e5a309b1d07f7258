// SPDX-License-Identifier: GPL-3.0-or-later
// What a copy keeps of its source besides its bytes and times, as `cp -a` keeps it: owner and
// group where the user may give them, the mode with its set-id bits, ACLs and extended
// attributes. Where something cannot be kept, the copy is made more private, never less: a
// group that cannot be kept takes the group's and others' bits with it, and an ACL the copy's
// file system cannot hold leaves a mode that gives no one more than the ACL gave.
#pragma once

#include <string>

// An item of a copy: open (a file or folder), or reached by its name in a directory (a link,
// FIFO, socket or device, which are never opened).
struct AttributePlace {
  int fd = -1;
  int directory = -1;
  const char* name = nullptr;
};

// What the source's stat said: its type and mode bits, owner and group.
struct SourceOwnership {
  unsigned mode = 0;
  unsigned owner = 0;
  unsigned group = 0;
};

// Gives copy the owner, group, extended attributes (ACLs among them) and mode of source, each as
// far as the copy's file system and the user's rights allow; what is refused (FAT keeps no
// owners, modes or attributes) is left, the copy staying as private as it was made. Times are
// the caller's, after this.
void KeepAttributes(const AttributePlace& source, const AttributePlace& copy, const SourceOwnership& facts);

// The mode bits, group and others narrowed so that no one gets more than the access ACL (the
// value of system.posix_acl_access) gave them: for a copy that cannot hold the ACL.
unsigned ModeNoWiderThanAcl(const std::string& acl, unsigned mode);
