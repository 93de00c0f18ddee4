// Unit tests of the PPM header parser and its buffered reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "input_stream.h"
#include "page_input.h"

namespace {

// A real file stream holding strContent, positioned at its start.
struct StreamFile {
  // The content goes to an anonymous temporary file and is rewound, so the parser reads a real
  // FILE from its first byte; InputReset runs here and again before fclose, so each stream's reads
  // are bracketed by resets.
  explicit StreamFile(const std::string& strContent) : pFile(std::tmpfile()) {
    std::fwrite(strContent.data(), 1, strContent.size(), pFile);
    std::rewind(pFile);
    InputReset();
  }
  ~StreamFile() {
    InputReset();
    std::fclose(pFile);
  }
  FILE* pFile;
};

// nResult is what ReadPpmHeader returns for strText: the table uses 0 for an accepted header, -1
// for a rejected one and 1 for input with no bytes at all; a nNextByte of 'S' means the following
// byte is not checked.
struct HeaderCase {
  const char* pszName;
  std::string strText;
  int nResult;
  int nNextByte;  // the byte the stream then stands on (kInputEnd = none)
};

TEST(ReadPpmHeader, TableOfHeaderTexts) {
  const std::vector<HeaderCase> vCases = {
      {"single blanks", "P6 640 480 255 X", 0, 'X'},
      {"line feeds", "P6\n640 480\n255\nX", 0, 'X'},
      {"comment line", "P6\n# a comment\n640 480\n255\nX", 0, 'X'},
      {"comment closed by CR", "#c\rP6 1 1 255\tX", 0, 'X'},
      {"only one white-space byte after the maximum", "P6 1 1 255\n\nX", 0, '\n'},
      {"width not a number", "P6\n640x 480\n255\nX", 0, 'X'},
      {"hash inside a token", "P6 6#4 4 255 X", 0, 'X'},
      {"empty line after P6", "P6\n\n640 480\n255\nX", -1, 'S'},
      {"CR LF line ends", "P6\r\n640 480\r\n255\r\nX", -1, 'S'},
      {"magic P5", "P5\n640 480\n255\nX", -1, 'S'},
      {"magic P60", "P60 1 1 255 X", -1, 'S'},
      {"leading blank", " P6 1 1 255 X", -1, 'S'},
      {"cut off", "P6\n640 48", -1, kInputEnd},
      {"comment only", "# nothing else\n", -1, kInputEnd},
      {"empty input", "", 1, kInputEnd},
      {"70-character token", "P6 " + std::string(70, '1') + " 1 255 X", 0, 'X'},
      {"71-character token", "P6 " + std::string(71, '1') + " 1 255 X", -1, 'S'},
  };
  for (const HeaderCase& stCase : vCases) {
    SCOPED_TRACE(stCase.pszName);
    StreamFile file(stCase.strText);
    EXPECT_EQ(ReadPpmHeader(file.pFile), stCase.nResult);
    if (stCase.nNextByte != 'S') {
      EXPECT_EQ(InputGetByte(file.pFile), stCase.nNextByte);
    }
  }
}

// Two pages with no byte between the first body and the second magic, so the header of page 2 must
// be read from bytes the reader already holds after "abc"; a third header read at the end returns
// 1.
TEST(ReadPpmHeader, PagesBackToBackShareTheBufferedInput) {
  StreamFile file("P6\n1 1\n255\nabcP6 1 1 255 def");
  unsigned char acPixels[3] = {};
  ASSERT_EQ(ReadPpmHeader(file.pFile), 0);
  ASSERT_EQ(InputReadBlock(file.pFile, acPixels, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(acPixels), 3), "abc");
  ASSERT_EQ(ReadPpmHeader(file.pFile), 0);
  EXPECT_EQ(InputReadBlock(file.pFile, acPixels, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(acPixels), 3), "def");
  EXPECT_EQ(ReadPpmHeader(file.pFile), 1);
}

// The body is 200000 bytes after the 11-byte header "P6 1 1 255 ". Asking for 250000 returns only
// the 200000 that exist, and byte 200000 of the block keeps its 0xEE fill, so nothing is written
// past the data.
TEST(InputReadBlock, LargeBlockAcrossTheBufferAndAShortEnd) {
  std::string strContent = "P6 1 1 255 ";
  for (int i = 0; i < 200000; ++i) strContent += static_cast<char>(i * 7);
  StreamFile file(strContent);
  ASSERT_EQ(ReadPpmHeader(file.pFile), 0);
  std::vector<unsigned char> vBlock(250000, 0xEE);
  EXPECT_EQ(InputReadBlock(file.pFile, vBlock.data(), 250000), 200000);
  EXPECT_EQ(std::string(vBlock.begin(), vBlock.begin() + 200000), strContent.substr(11));
  EXPECT_EQ(vBlock[200000], 0xEE);
}

}  // namespace
