// Accounts from the user and group databases.
#include "account.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// The lookup buffer starts at 4096 bytes and doubles on each ERANGE, so the largest try is 1 MiB
// (4096, 8192, ..., 1048576); the group list starts at 64 entries and gives up past 65536.
constexpr size_t kFirstBufferSize = 4096;
constexpr size_t kMaxBufferSize = 1 << 20;
constexpr int kFirstGroupCount = 64;
constexpr int kMaxGroupCount = 65536;

// Runs lookup(buffer, size) with a growing buffer while it says ERANGE;
// its last result.
template <typename Lookup>
int WithBuffer(std::vector<char>* pBuffer, Lookup lookup) {
  pBuffer->resize(kFirstBufferSize);
  int nError = lookup(pBuffer->data(), pBuffer->size());
  while (nError == ERANGE && pBuffer->size() < kMaxBufferSize) {
    pBuffer->resize(pBuffer->size() * 2);
    nError = lookup(pBuffer->data(), pBuffer->size());
  }
  return nError;
}

std::optional<gid_t> GroupId(const std::string& strGroup) {
  if (strGroup.empty()) return std::nullopt;
  group entry{};
  group* pFound = nullptr;
  std::vector<char> buffer;
  const int nError = WithBuffer(&buffer, [&](char* pBuf, size_t nSize) {
    return getgrnam_r(strGroup.c_str(), &entry, pBuf, nSize, &pFound);
  });
  // A name that is not in the database gives error 0 with pFound null, so both cases yield
  // nullopt.
  if (nError != 0 || pFound == nullptr) return std::nullopt;
  return entry.gr_gid;
}

// The account's groups, its primary group first.
std::vector<gid_t> GroupsOf(const Account& account) {
  std::vector<gid_t> groups(kFirstGroupCount);
  int nCount = static_cast<int>(groups.size());
  // getgrouplist returns -1 when the array is too small and stores the needed count in nCount;
  // with 70 groups, the 64-entry try fails, nCount becomes 70, and the retry fits. A count that
  // does not grow, or one past the limit, falls back to the primary group alone.
  while (getgrouplist(account.strName.c_str(), account.gid, groups.data(), &nCount) < 0) {
    if (nCount <= static_cast<int>(groups.size()) || nCount > kMaxGroupCount) return {account.gid};
    groups.resize(static_cast<size_t>(nCount));
  }
  groups.resize(static_cast<size_t>(nCount));
  return groups;
}

}  // namespace

Account AccountOfUid(uid_t uid) {
  passwd entry{};
  passwd* pFound = nullptr;
  std::vector<char> buffer;
  // entry's strings point into buffer, so the name is copied into the Account before buffer goes
  // out of scope.
  const int nError = WithBuffer(&buffer, [&](char* pBuf, size_t nSize) {
    return getpwuid_r(uid, &entry, pBuf, nSize, &pFound);
  });
  // gid -1 marks an account with no group; IsAdministrator then answers false for any uid but 0.
  if (nError != 0 || pFound == nullptr) return {uid, static_cast<gid_t>(-1), std::to_string(uid)};
  return {entry.pw_uid, entry.pw_gid, entry.pw_name};
}

std::optional<Account> AccountOfName(const std::string& strName) {
  passwd entry{};
  passwd* pFound = nullptr;
  std::vector<char> buffer;
  const int nError = WithBuffer(&buffer, [&](char* pBuf, size_t nSize) {
    return getpwnam_r(strName.c_str(), &entry, pBuf, nSize, &pFound);
  });
  if (nError != 0 || pFound == nullptr) return std::nullopt;
  return Account{entry.pw_uid, entry.pw_gid, entry.pw_name};
}

bool IsAdministrator(const Account& account, const std::string& strGroup) {
  if (account.uid == 0) return true;
  const std::optional<gid_t> adminGroup = GroupId(strGroup);
  // No admin group or no known primary group means no member check; root has already returned true
  // above.
  if (!adminGroup || account.gid == static_cast<gid_t>(-1)) return false;
  const std::vector<gid_t> groups = GroupsOf(account);
  return std::find(groups.begin(), groups.end(), *adminGroup) != groups.end();
}
