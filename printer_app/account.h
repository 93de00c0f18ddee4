// The user accounts of this system: a uid's or a login's name, and who is
// an administrator of the server.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;        // the primary group
  std::string strName;  // the login name
};

// The account of a uid. A uid without an entry in the user database gets
// its number as its name and no group.
Account AccountOfUid(uid_t uid);

// The account of a login name; nullopt when there is none.
std::optional<Account> AccountOfName(const std::string& strName);

// True for root and for the members of the group (its primary group, or a
// supplementary one in the group database); when the group does not exist,
// root only.
bool IsAdministrator(const Account& account, const std::string& strGroup);
