// The model's paper files read by one set of rules, the filter's: "paperinfij2"
// (four header words, then entries "name: width height" in pixels, read word
// by word across lines) and the line-based "ImagingArea" ("name: left bottom
// right top") and "PaperDimension" ("name: width height") in points. A line
// or entry names a page size when it begins with the size's name followed by
// ':'. Numbers are decimal with an optional sign; beyond 32 bits they
// saturate. No function here keeps state or prints anything: the filter adds
// its messages, other programs build a catalogue (printer_model/).
#pragma once

#include <cstdint>
#include <cstdio>

namespace paper_files {

inline constexpr char kPaperInfoName[] = "paperinfij2";
inline constexpr char kImagingAreaName[] = "ImagingArea";
inline constexpr char kPaperDimensionName[] = "PaperDimension";

// Word buffers of the paperinfij2 reader: header words and entry names.
inline constexpr int kHeaderWordSize = 64;
inline constexpr int kEntryWordSize = 1025;
inline constexpr int kHeaderWordCount = 4;

// True when pszText begins with pszName followed by ':'.
bool NamesPaper(const char* pszText, const char* pszName);

// Reads the four header words of paperinfij2 and the white space after them.
// False when the file holds fewer.
bool SkipPaperInfoHeader(FILE* pFile);

// Reads one entry "name width height" of paperinfij2 (the name cut to
// nWordSize - 1 characters, the rest of a longer one dropped) and the white
// space after it. Returns the fields converted: 3 for a whole entry.
int ScanPaperInfoEntry(FILE* pFile, char* pszWord, int nWordSize, int32_t* pnWidth,
                       int32_t* pnHeight);

// Scans a geometry line "name<blanks>n1<blanks>n2...": the fields converted,
// the name counted. At most nCount numbers are stored into anValues.
int ScanGeometryLine(const char* pszLine, int32_t* anValues, int nCount);

// Reads a geometry file line by line up to the first line that names
// pszName and scans it. Returns its fields, or -1 when no line names it.
int FindGeometryLine(FILE* pFile, const char* pszName, int32_t* anValues, int nCount);

// Calls fnLine(pContext, pszLine) for every line of a geometry file, as
// FindGeometryLine reads them.
void ForEachGeometryLine(FILE* pFile, void (*fnLine)(void* pContext, const char* pszLine),
                         void* pContext);

}  // namespace paper_files
