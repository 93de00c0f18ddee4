// Helpers shared by the settings module's tests: a fixture that starts every
// case from the default table.
#pragma once

#include <gtest/gtest.h>

#include "vxfiletool.h"

// Every case starts from (and leaves) the program's table at its defaults.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRcInfo(m_pTable); }
  void TearDown() override { ResetRcInfo(m_pTable); }

  Param& param(int index) { return m_pTable->pParams[index]; }

  RcInfo* m_pTable = GetProgramRcInfo();
};
