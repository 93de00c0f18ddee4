// A settings table owned by one user instead of the program's shared one,
// for code that reads model files while other threads do the same.
#pragma once

#include <array>

#include "vxfiletool.h"

// A table of the 22 parameters set to their defaults, with its own
// parameter records and constraint slots. Not copyable; the added
// constraint texts are freed with it.
class OwnedSettingsTable {
 public:
  OwnedSettingsTable() {
    m_info.pParams = m_params.data();
    m_info.ppszConstraints = m_constraints.data();
    ResetRcInfo(&m_info);
  }
  ~OwnedSettingsTable() { FreeConstraint(&m_info); }
  OwnedSettingsTable(const OwnedSettingsTable&) = delete;
  OwnedSettingsTable& operator=(const OwnedSettingsTable&) = delete;

  RcInfo* Get() { return &m_info; }

 private:
  std::array<Param, kParamCount> m_params{};
  std::array<const char*, kMaxConstraints> m_constraints{};
  RcInfo m_info{};
};
