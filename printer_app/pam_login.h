// A login over HTTP Basic authentication, checked by PAM: how a client on
// another host becomes a known user (and, in the admin group, an
// administrator).
#pragma once

#include <string>
#include <string_view>

// The user and password of an HTTP Authorization value "Basic <base64 of
// user:password>"; false (nothing set) for any other value, a decoding
// error or an empty user.
bool ParseBasicCredentials(std::string_view svAuthorization, std::string* pstrUser,
                           std::string* pstrPassword);

// True when PAM's service accepts the user with the password
// (pam_authenticate, then pam_acct_mgmt for an account that is locked or
// expired); strRemoteHost goes to PAM as the remote host. pszConfDir: where
// the service's file is, nullptr for the system's PAM configuration.
bool CheckPamLogin(const std::string& strService, const std::string& strUser,
                   const std::string& strPassword, const std::string& strRemoteHost,
                   const char* pszConfDir = nullptr);
