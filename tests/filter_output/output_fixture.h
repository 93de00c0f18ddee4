// A job in hand for the output-side tests: job record, page state, page work
// record and a band buffer, with the program's settings table reset around
// each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "job_driver.h"
#include "job_run.h"
#include "vxfiletool.h"

using Bytes = std::vector<unsigned char>;

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRcInfo(GetProgramRcInfo());
    StartJobRun();  // no failure or kept body of an earlier test
    m_stState.pPageWork = &m_stWork;
    m_stJob.stSettings.nColorMode = 1;
  }
  void TearDown() override {
    pBandBuffer = nullptr;
    nBandBufferSize = 0;
    g_nCancelRequested = 0;
    ResetRcInfo(GetProgramRcInfo());
  }

  // Selects an item of a list parameter in the program's settings table.
  static void SetSetting(int nIndex, const char* pszValue) {
    ASSERT_EQ(SetListParam(nIndex, pszValue, GetProgramRcInfo(), 0), 0) << pszValue;
  }

  // Sets the page size and puts the page (rows of RGB bytes, all of the same
  // length) into the band buffer.
  void SetPage(const std::vector<Bytes>& rows) {
    const size_t nRowBytes = rows.empty() ? 0 : rows[0].size();
    m_band.assign(rows.size() * nRowBytes, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      std::copy(rows[i].begin(), rows[i].end(), m_band.begin() + i * nRowBytes);
    }
    m_stJob.stSettings.nPixelWidth = static_cast<int16_t>(nRowBytes / 3);
    m_stJob.stSettings.nPixelHeight = static_cast<int16_t>(rows.size());
    m_stJob.stSettings.nBytesPerLine = static_cast<int64_t>(nRowBytes);
    pBandBuffer = m_band.data();
    nBandBufferSize = static_cast<int64_t>(m_band.size());
  }

  JobSettings m_stJob{};
  PageState m_stState{};
  PageWork m_stWork{};
  Bytes m_band;
};
