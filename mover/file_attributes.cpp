// SPDX-License-Identifier: GPL-3.0-or-later
// Owner, group, mode, ACLs and extended attributes carried from a source to its copy.
#include "mover/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";
// The security context is the policy's to give, as `cp -a` leaves it.
constexpr const char* kSecurityContext = "security.selinux";

// The extended attribute calls on an open item, or on a named one without following a link.
class XattrPlace {
 public:
  explicit XattrPlace(const AttributePlace& place) : fd_(place.fd) {
    if (fd_ < 0) path_ = "/proc/self/fd/" + std::to_string(place.directory) + "/" + place.name;
  }
  ssize_t List(char* names, std::size_t size) const {
    return fd_ >= 0 ? ::flistxattr(fd_, names, size) : ::llistxattr(path_.c_str(), names, size);
  }
  ssize_t Get(const char* name, void* value, std::size_t size) const {
    return fd_ >= 0 ? ::fgetxattr(fd_, name, value, size) : ::lgetxattr(path_.c_str(), name, value, size);
  }
  int Set(const char* name, const void* value, std::size_t size) const {
    return fd_ >= 0 ? ::fsetxattr(fd_, name, value, size, 0) : ::lsetxattr(path_.c_str(), name, value, size, 0);
  }
  void Remove(const char* name) const {
    if (fd_ >= 0) ::fremovexattr(fd_, name);
    else ::lremovexattr(path_.c_str(), name);
  }

 private:
  int fd_;
  std::string path_;
};

// The whole of a list or a value, however long (it may grow between two calls).
template <typename Read>
bool ReadWhole(Read read, std::vector<char>* buffer) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    buffer->resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : read(buffer->data(), buffer->size());
    if (got >= 0) {
      buffer->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

struct OwnersKept {
  bool owner = false;
  bool group = false;
};

// Root gives both; anyone else gives the group (when they are in it), the owner being
// themselves already. A file system that keeps no owners refuses both.
OwnersKept GiveOwners(const AttributePlace& copy, const SourceOwnership& facts) {
  const uid_t self = ::geteuid();
  const bool root = self == 0;
  const uid_t owner = root ? static_cast<uid_t>(facts.owner) : static_cast<uid_t>(-1);
  const auto group = static_cast<gid_t>(facts.group);
  const int given = copy.fd >= 0 ? ::fchown(copy.fd, owner, group)
                                 : ::fchownat(copy.directory, copy.name, owner, group, AT_SYMLINK_NOFOLLOW);
  OwnersKept kept;
  kept.group = given == 0;
  kept.owner = given == 0 && (root || facts.owner == self);
  return kept;
}

// Every attribute the source has; the ACLs the source has not, which the copy may have taken
// from its directory's default ACL, are taken off. Returns the access ACL the copy refused.
std::string CopyAttributes(const XattrPlace& from, const XattrPlace& to, bool folder) {
  std::vector<char> names;
  std::string refusedAcl;
  bool hadAccess = false, hadDefault = false;
  if (ReadWhole([&](char* b, std::size_t n) { return from.List(b, n); }, &names)) {
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
      const char* name = names.data() + at;
      if (std::strcmp(name, kSecurityContext) == 0) continue;
      if (!ReadWhole([&](char* b, std::size_t n) { return from.Get(name, b, n); }, &value)) continue;
      const bool access = std::strcmp(name, kAccessAcl) == 0;
      hadAccess = hadAccess || access;
      hadDefault = hadDefault || std::strcmp(name, kDefaultAcl) == 0;
      if (to.Set(name, value.data(), value.size()) != 0 && access) refusedAcl.assign(value.data(), value.size());
    }
  }
  if (!hadAccess) to.Remove(kAccessAcl);
  if (folder && !hadDefault) to.Remove(kDefaultAcl);
  return refusedAcl;
}

}  // namespace

unsigned ModeNoWiderThanAcl(const std::string& acl, unsigned mode) {
  // The kernel's form: a 4-byte version, then entries of a 2-byte tag, 2-byte permissions and a
  // 4-byte id, little-endian.
  constexpr std::uint16_t kUser = 0x02, kGroupObject = 0x04, kGroup = 0x08, kMask = 0x10,
                          kOther = 0x20;
  unsigned groupObject = 7, mask = 7, other = 7, namedUsers = 7, namedGroups = 7;
  bool anyNamedUser = false, anyNamedGroup = false;
  for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(acl[at + i])); };
    const auto tag = static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
    const unsigned permissions = (byte(2) | byte(3) << 8) & 7;
    if (tag == kGroupObject) groupObject = permissions;
    if (tag == kMask) mask = permissions;
    if (tag == kOther) other = permissions;
    if (tag == kUser) namedUsers &= permissions, anyNamedUser = true;
    if (tag == kGroup) namedGroups &= permissions, anyNamedGroup = true;
  }
  // Without the ACL a named user falls into the group's class or the others', and a member of
  // a named group into the others': neither may get more than their entry gave.
  const unsigned users = anyNamedUser ? namedUsers & mask : 7;
  const unsigned groups = anyNamedGroup ? namedGroups & mask : 7;
  const unsigned group = groupObject & mask & users;
  const unsigned others = other & users & groups;
  return (mode & ~077u) | (group & 7) << 3 | (others & 7);
}

void KeepAttributes(const AttributePlace& source, const AttributePlace& copy, const SourceOwnership& facts) {
  const bool link = S_ISLNK(facts.mode);
  const OwnersKept kept = GiveOwners(copy, facts);
  const std::string refusedAcl = CopyAttributes(XattrPlace(source), XattrPlace(copy), S_ISDIR(facts.mode));
  if (link) return;  // a link has no mode of its own
  unsigned mode = facts.mode & 07777;
  // As chown does: set-id bits stay only with the owner and group they were given by.
  if (!kept.owner || !kept.group) mode &= ~static_cast<unsigned>(S_ISUID | S_ISGID);
  if (!kept.group) mode &= ~077u;
  if (!refusedAcl.empty()) mode = ModeNoWiderThanAcl(refusedAcl, mode);
  // Refused where the file system keeps no modes (FAT): the copy stays as it was made.
  [[maybe_unused]] const int given = copy.fd >= 0 ? ::fchmod(copy.fd, static_cast<mode_t>(mode))
                                                 : ::fchmodat(copy.directory, copy.name, static_cast<mode_t>(mode), 0);
}
