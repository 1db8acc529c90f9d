/*
 * Answers the Win32 calls that ask which groups the process belongs to, and the SID helpers that
 * go with them. OpenProcessToken makes a token object whose group SIDs are built once, in its
 * constructor, and GetTokenInformation flattens them into the caller's buffer. SIDs are plain byte
 * strings in the Windows layout throughout, so those from a token and those from
 * AllocateAndInitializeSid can be compared by EqualSid.
 */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "handle_table.h"
#include "tav/platform.h"

namespace {

// A SID as Windows lays it out: revision 1, the sub-authority count, the 6-byte authority,
// then the sub-authorities.
std::string SidBytes(const BYTE (&authority)[6], const std::vector<DWORD>& subs) {
  std::string out;
  out += '\x01';
  // The count byte is what SidLength later relies on: one sub-authority gives 8 + 4 = 12 bytes,
  // two give 16.
  out += static_cast<char>(subs.size());
  out.append(reinterpret_cast<const char*>(authority), 6);
  for (DWORD s : subs) out.append(reinterpret_cast<const char*>(&s), 4);
  return out;
}

size_t SidLength(const BYTE* sid) { return 8 + 4 * static_cast<size_t>(sid[1]); }

class TokenObject : public KernelObject {
 public:
  TokenObject() : KernelObject(kToken) {
    const BYTE world[6] = SECURITY_WORLD_SID_AUTHORITY;
    const BYTE nt[6] = SECURITY_NT_AUTHORITY;
    groups_.push_back(SidBytes(world, {SECURITY_WORLD_RID}));
    groups_.push_back(SidBytes(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}));
    groups_.push_back(SidBytes(nt, {SECURITY_AUTHENTICATED_USER_RID}));
    // An effective user id of 0 stands for membership in the administrators group; it is looked at
    // only here, so a later change of user does not alter an open token.
    if (geteuid() == 0) {
      groups_.push_back(SidBytes(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
    }
  }
  const std::vector<std::string>& groups() const { return groups_; }

 private:
  std::vector<std::string> groups_;
};

}  // namespace

BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = nullptr;
  (void)access;
  if (process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *token = AddHandle(std::make_unique<TokenObject>());
  return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID information,
                         DWORD length, LPDWORD returnLength) {
  KernelObject* object = FindHandle(token, KernelObject::kToken);
  if (!object) return FALSE;
  if (kind != TokenGroups || !returnLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto& groups = static_cast<TokenObject*>(object)->groups();
  // The header and the array, then the SIDs the array points at.
  const size_t head = offsetof(TOKEN_GROUPS, Groups) + groups.size() * sizeof(SID_AND_ATTRIBUTES);
  // Without the administrators group the SIDs add 12 + 16 + 12 = 40 bytes to the head. The total
  // is reported before the buffer is checked, so a caller can ask with a null buffer first and
  // then allocate.
  size_t total = head;
  for (const std::string& g : groups) total += g.size();
  *returnLength = static_cast<DWORD>(total);
  if (!information || length < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  BYTE* out = static_cast<BYTE*>(information);
  TOKEN_GROUPS header;
  header.GroupCount = static_cast<DWORD>(groups.size());
  memcpy(out, &header, offsetof(TOKEN_GROUPS, Groups));
  // Each entry's Sid points into this same buffer, so the block is valid only while the caller
  // keeps it where it is.
  BYTE* sids = out + head;
  for (size_t i = 0; i < groups.size(); ++i) {
    SID_AND_ATTRIBUTES entry;
    entry.Sid = sids;
    entry.Attributes = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
    memcpy(out + offsetof(TOKEN_GROUPS, Groups) + i * sizeof entry, &entry, sizeof entry);
    memcpy(sids, groups[i].data(), groups[i].size());
    sids += groups[i].size();
  }
  return TRUE;
}

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                              DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7,
                              PSID* sid) {
  if (!sid || !authority || count > 8) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  const DWORD all[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  const std::string bytes = SidBytes(authority->Value, std::vector<DWORD>(all, all + count));
  void* memory = malloc(bytes.size());
  if (!memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The SID lives in one malloc block, which the caller gives back through FreeSid.
  memcpy(memory, bytes.data(), bytes.size());
  *sid = memory;
  return TRUE;
}

BOOL IsValidSid(PSID sid) {
  const BYTE* s = static_cast<const BYTE*>(sid);
  return s && s[0] == 1 && s[1] <= 15;
}

BOOL EqualSid(PSID a, PSID b) {
  if (!IsValidSid(a) || !IsValidSid(b)) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  const BYTE* x = static_cast<const BYTE*>(a);
  const BYTE* y = static_cast<const BYTE*>(b);
  // Clears the last error so that a FALSE for two different valid SIDs can be told from a FALSE
  // for an invalid one.
  SetLastError(ERROR_SUCCESS);
  // The lengths are compared first, so memcmp never reads past the shorter SID.
  return SidLength(x) == SidLength(y) && memcmp(x, y, SidLength(x)) == 0;
}

PSID FreeSid(PSID sid) {
  free(sid);
  return nullptr;
}
