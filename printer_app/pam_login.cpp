// HTTP Basic credentials and their check by PAM.
#include "pam_login.h"

#include <security/pam_appl.h>
#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view kBasic = "Basic ";
constexpr int kBadDigit = -1;
constexpr int kBase64Bits = 6;
constexpr int kByteBits = 8;

// Builds at compile time a table from each byte to its base64 digit value: 'A' is 0, '/' is 63,
// and every other byte is kBadDigit.
constexpr std::array<int, 256> MakeBase64Values() {
  std::array<int, 256> values{};
  for (int& nValue : values) nValue = kBadDigit;
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < kDigits.size(); ++i)
    values[static_cast<unsigned char>(kDigits[i])] = static_cast<int>(i);
  return values;
}
constexpr std::array<int, 256> kBase64Values = MakeBase64Values();

// Strict base64: digits, then at most two '=' to the end; false otherwise.
bool DecodeBase64(std::string_view svText, std::string* pstrOut) {
  constexpr int kMaxPadding = 2;
  // At most two trailing '=' are dropped, so with "abc===" the third '=' stays and fails below as
  // a bad digit.
  for (int i = 0; i < kMaxPadding && !svText.empty() && svText.back() == '='; ++i)
    svText.remove_suffix(1);
  pstrOut->clear();
  unsigned nBits = 0;
  int nBitCount = 0;
  for (char c : svText) {
    const int nValue = kBase64Values[static_cast<unsigned char>(c)];
    if (nValue == kBadDigit) return false;
    // Each digit adds six bits, and a byte is emitted once eight are held. For example, "TWE"
    // gives 19, then 1238, which emits 77 ('M'), then 79236, which emits 97 ('a'). The two
    // leftover bits are dropped.
    nBits = (nBits << kBase64Bits) | static_cast<unsigned>(nValue);
    nBitCount += kBase64Bits;
    if (nBitCount >= kByteBits) {
      nBitCount -= kByteBits;
      pstrOut->push_back(static_cast<char>((nBits >> nBitCount) & 0xFF));
    }
  }
  return true;
}

// Points at CheckPamLogin's strings, so it is valid only while that call runs.
struct LoginData {
  const std::string* pstrUser;
  const std::string* pstrPassword;
};

// PAM's conversation: the user name for a prompt that echoes, the password
// for one that does not, nothing for messages.
int Converse(int nMessages, const pam_message** messages, pam_response** ppReplies, void* data) {
  if (nMessages <= 0) return PAM_CONV_ERR;
  const auto* pLogin = static_cast<const LoginData*>(data);
  // Uses calloc so that replies for message styles not handled below keep a null resp; PAM
  // releases the array and its strdup'd strings with free.
  auto* pReplies =
      static_cast<pam_response*>(std::calloc(static_cast<size_t>(nMessages), sizeof(pam_response)));
  if (pReplies == nullptr) return PAM_BUF_ERR;
  for (int i = 0; i < nMessages; ++i) {
    const int nStyle = messages[i]->msg_style;
    if (nStyle == PAM_PROMPT_ECHO_ON) pReplies[i].resp = strdup(pLogin->pstrUser->c_str());
    if (nStyle == PAM_PROMPT_ECHO_OFF) pReplies[i].resp = strdup(pLogin->pstrPassword->c_str());
  }
  *ppReplies = pReplies;
  return PAM_SUCCESS;
}

}  // namespace

bool ParseBasicCredentials(std::string_view svAuthorization, std::string* pstrUser,
                           std::string* pstrPassword) {
  // The size test keeps strncasecmp within the value, and the case-insensitive compare also
  // accepts "basic ".
  if (svAuthorization.size() < kBasic.size() ||
      strncasecmp(svAuthorization.data(), kBasic.data(), kBasic.size()) != 0) {
    return false;
  }
  svAuthorization.remove_prefix(kBasic.size());
  while (!svAuthorization.empty() && svAuthorization.front() == ' ')
    svAuthorization.remove_prefix(1);
  std::string strDecoded;
  if (!DecodeBase64(svAuthorization, &strDecoded)) return false;
  const size_t nColon = strDecoded.find(':');
  // The split is at the first colon, so "a:b:c" gives user "a" and password "b:c". A colon in
  // first place (empty user) or an embedded NUL is rejected, since PAM receives C strings.
  const bool bValid =
      nColon != std::string::npos && nColon != 0 && strDecoded.find('\0') == std::string::npos;
  if (bValid) {
    *pstrUser = strDecoded.substr(0, nColon);
    *pstrPassword = strDecoded.substr(nColon + 1);
  }
  // Wipes the decoded copy whether or not it was valid.
  explicit_bzero(strDecoded.data(), strDecoded.size());
  return bValid;
}

bool CheckPamLogin(const std::string& strService, const std::string& strUser,
                   const std::string& strPassword, const std::string& strRemoteHost,
                   const char* pszConfDir) {
  LoginData login{&strUser, &strPassword};
  const pam_conv conversation{Converse, &login};
  pam_handle_t* pHandle = nullptr;
  int nStatus = pszConfDir != nullptr
                    ? pam_start_confdir(strService.c_str(), strUser.c_str(), &conversation,
                                        pszConfDir, &pHandle)
                    : pam_start(strService.c_str(), strUser.c_str(), &conversation, &pHandle);
  if (nStatus != PAM_SUCCESS) return false;
  // Each step runs only if the one before it succeeded.
  nStatus = pam_set_item(pHandle, PAM_RHOST, strRemoteHost.c_str());
  if (nStatus == PAM_SUCCESS) nStatus = pam_authenticate(pHandle, PAM_SILENT);
  if (nStatus == PAM_SUCCESS) nStatus = pam_acct_mgmt(pHandle, PAM_SILENT);
  // Reached after every successful start and given the last status, so the handle is always
  // released.
  pam_end(pHandle, nStatus);
  return nStatus == PAM_SUCCESS;
}
