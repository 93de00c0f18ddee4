// Error codes 1 to 12 with their fixed messages, and the diagnostic hook.
#include <cstdarg>
#include <cstdio>

#include "vxfiletool.h"

namespace {

// One reportable code: its message with the caller's name in place of %s
// (nullptr when the code ignores the name) and its message without a name
// (nullptr when the code exists only in the name form).
struct ErrorMessage {
  int nCode;
  const char* pszNameForm;
  const char* pszPlainForm;
};

constexpr ErrorMessage kErrorMessages[] = {
    {1, "Error: %s :cannot open file !!\n", "Error: cannot open file !!\n"},
    {2, "Error: %s :invalid option !!\n", "Error: invalid option !!\n"},
    {3, nullptr, "Error: exception handling !!\n"},
    {4, nullptr, "Error: section not found !!\n"},
    {5, nullptr, "Error: invalid printer name at rc-file !!\n"},
    {6, "Error: %s :invalid format found in paperinf !!\n", nullptr},
    {7, "Error: %s: paper info not found in paperinf !!\n", nullptr},
    {8, "Error: %s: this model is not supported !!\n", nullptr},
    {9, nullptr, "Error: memory allocation failed !!\n"},
    {10, nullptr, "Error: error occurred at print phase !!\n"},
    {11, "Error: %s :prohibited item is selected !!\n", "Error: prohibited item is selected !!\n"},
    {12, "Error: %s :out of setting range !!\n", "Error: out of setting range !!\n"},
};

const ErrorMessage* FindErrorMessage(int nType) {
  for (const ErrorMessage& stMessage : kErrorMessages) {
    if (stMessage.nCode == nType) return &stMessage;
  }
  return nullptr;
}

}  // namespace

int PrintErrorMessage(int nType, const char* pszName) {
  const ErrorMessage* pMessage = FindErrorMessage(nType);
  if (pMessage == nullptr) return nType;  // 0, 13, 14 and unknown codes are silent
  if (pMessage->pszNameForm != nullptr &&
      (pszName != nullptr || pMessage->pszPlainForm == nullptr)) {
    // Codes 6 to 8 are always raised with a name; an empty one keeps the text intact.
    std::fprintf(stderr, pMessage->pszNameForm, pszName != nullptr ? pszName : "");
  } else {
    std::fputs(pMessage->pszPlainForm, stderr);
  }
  return nType;
}

int DebugTrace(const char* /*pszFormat*/, ...) {
  return 0;
}
