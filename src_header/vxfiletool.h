// vxfiletool: the settings module shared by pwgfilter and paramset.
//
// It owns the table of the 22 print parameters (their items, inner values,
// defaults, enabled flags and ranges), the settings file reader, the value
// setters, the constraint list and the numbered error codes with their
// messages. All interfaces are C-style: plain records, integer results,
// no exceptions.
#pragma once

#include <cstdint>
#include <cstdio>

// Sizes of the fixed fields and tables.
inline constexpr int kParamCount = 22;           // parameters in the table
inline constexpr int kMaxItems = 50;             // items per list parameter (anEnabled)
inline constexpr int kMaxConstraints = 100;      // slots of the constraint list
inline constexpr int kFixedConstraintCount = 2;  // built-in constraint texts
inline constexpr int kNameSize = 32;             // model and printer names (31 chars + NUL)
inline constexpr int kLineSize = 1024;           // text line buffers (1023 chars + NUL)

// Parameter indexes, in table order.
enum ParamIndex : int {
  kParamMediaType = 0,
  kParamPageSize = 1,
  kParamInputSlot = 2,
  kParamResolution = 3,
  kParamCopies = 4,
  kParamCollate = 5,
  kParamReverse = 6,
  kParamMonoColor = 7,
  kParamColorMatching = 8,
  kParamGray = 9,
  kParamEnhanceBlkPrt = 10,
  kParamTonerSaveMode = 11,
  kParamImproveOutput = 12,
  kParamBrightness = 13,
  kParamContrast = 14,
  kParamRedKey = 15,
  kParamGreenKey = 16,
  kParamBlueKey = 17,
  kParamSaturation = 18,
  kParamDuplex = 19,
  kParamSkipBlank = 20,
  kParamLanguage = 21,
};

// Type codes of GetParamType.
enum ParamType : int {
  kTypeList = 0,       // list parameter whose enabled items the function list sets
  kTypeNumeric = 1,    // numeric parameter whose range the function list sets
  kTypeFixedList = 2,  // Language: list, all items enabled, function list leaves it alone
  kTypeOther = 3,      // VXSkipBlank and every invalid index
};

// Results of the table operations and setters.
inline constexpr int kNotFound = -1;
inline constexpr int kNotEnabled = -2;
inline constexpr int kOutOfRange = -3;

// One print parameter.
struct Param {
  const char* pszName;               // key in the settings file and the function list
  const char* pszOption;             // settings tool switch, or nullptr (Language)
  int16_t nItemCount;                // items of a list parameter; 0 for numeric ones
  const char* const* ppszItemLabel;  // labels for people, or nullptr
  const char* const* ppszItemValue;  // values for files and command lines, or nullptr
  const int16_t* pnInnerValue;       // device codes, or nullptr
  int16_t anEnabled[kMaxItems];      // 1 = may be chosen on the command line
  int16_t nMax;                      // largest allowed number (numeric parameters)
  int16_t nMin;                      // smallest allowed number (numeric parameters)
  int16_t nValue;                    // current number (numeric parameters)
  int16_t nIndex;                    // selected item (list parameters), -1 = none
};

// The settings table.
struct RcInfo {
  char szModelName[kNameSize];    // model name (settings tool only)
  char szPrinterName[kNameSize];  // section name of the settings file
  int32_t nParamCount;            // 22
  Param* pParams;                 // the parameter array
  int16_t nFixedConstraintCount;  // built-in constraint texts (2)
  int16_t nConstraintCount;       // constraint texts in use
  const char** ppszConstraints;   // kMaxConstraints slots; added ones are owned
};

// ---- Program table -------------------------------------------------------

// The program's one settings table, initialised with the defaults.
RcInfo* GetProgramRcInfo();

// Puts a table back to the defaults (frees added constraint texts). The
// programs never need it; tests use it to start each case from a clean table.
void ResetRcInfo(RcInfo* pRcInfo);

// True for the list parameters (0-3, 5-12, 19-21) and the numeric ones (4, 13-18).
bool IsListParam(int nIndex);
bool IsNumericParam(int nIndex);

// ---- Error codes and diagnostics ----------------------------------------

// Writes the message of error code nType to standard error, in its name form
// when pszName is given and the code has one. Codes outside 1..12 print
// nothing. Returns nType unchanged.
int PrintErrorMessage(int nType, const char* pszName);

// Diagnostic hook: accepts a printf-style line, writes nothing, returns 0.
int DebugTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Appends a formatted line to the debug log in /tmp (never through a link,
// created mode 0600); returns the number of characters written. Ends the
// program with status 1 when the log cannot be opened or written.
int WriteDebugLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// ---- Parameter table lookups --------------------------------------------

// Type code of parameter nIndex (ParamType); kTypeOther for invalid indexes.
int GetParamType(int nIndex, const RcInfo* pRcInfo);

// Inner value of the selected item of list parameter nIndex. Asserts that the
// parameter has a selection.
int16_t GetPjpInnerValue(int nIndex, const RcInfo* pRcInfo);

// Value text of the selected item of the list parameter named pszName, or
// nullptr when no parameter has that name (or it has no selected item).
const char* GetCurrentItemValue(const char* pszName, const RcInfo* pRcInfo);

// GetCurrentItemValue on the program's own table.
const char* GetSettingValue(const char* pszName);

// 1 when GetSettingValue(pszName) equals pszValue, else 0.
int IsSettingValue(const char* pszName, const char* pszValue);

// Index of the first parameter whose switch equals pszOption, or -1.
int FindParamByOption(const char* pszOption);

// Current value of parameter nIndex as text in pszBuf (nSize bytes): 0, or -1.
int GetParamItemValue(int nIndex, const RcInfo* pRcInfo, char* pszBuf, int nSize);

// ---- Text lines and the settings file -----------------------------------

// Reads up to nSize - 1 characters, stopping after a line feed, and removes
// that line feed (a carriage return before it stays). nullptr at end of file.
char* ReadTextLine(char* pszBuf, int nSize, FILE* pFile);

// Removes every space and tab from pszLine in place; returns pszLine.
char* StripBlanks(char* pszLine);

// Splits "key=value": copies everything after the first '=' into pszValue
// (at least kLineSize bytes) and returns the index of the parameter named
// key, -1 when none has that name, -2 when the line has no '='.
int ParseKeyValueLine(const char* pszLine, char* pszValue);

// Reads a settings file into the table: 0, 1 (cannot open) or 5 (header
// missing or wrong). The error message has been printed when not 0.
int ReadRcFile(const char* pszPath, RcInfo* pRcInfo);

// ---- Setters --------------------------------------------------------------

// Base-10 conversion shared by the setters and the function list: optional
// leading white space and sign, then digits up to the first other character;
// no digits gives 0; values beyond 32 bits saturate at INT32_MIN / INT32_MAX.
int32_t ConvertDecimal(const char* pszText);

// Selects the item of list parameter nIndex whose value is pszValue; the item
// must be enabled. 0, -1 (no such item) or -2 (not enabled; nIndex becomes -1).
int SelectListItem(int nIndex, const char* pszValue, RcInfo* pRcInfo);

// As SelectListItem, with the enabled test only when nCheck is not 0.
int SetListParam(int nIndex, const char* pszValue, RcInfo* pRcInfo, int nCheck);

// Sets the number of numeric parameter nIndex from pszValue (16-bit store),
// with the range test only when nCheck is not 0. 0 or -3.
int SetNumericalParam(int nIndex, const char* pszValue, RcInfo* pRcInfo, int nCheck);

// ---- Constraint list -----------------------------------------------------

// Appends an owned copy of a constraint text (cut after its last '}').
void AddConstraint(const char* pszConstraint, RcInfo* pRcInfo);

// 1 when pszValue matches the first brace list of pszList (nType 0 or 2:
// exact text; nType 1: number or "a~b" range), else 0.
int MatchConstraintValue(int nType, const char* pszValue, const char* pszList);

// Frees the added constraint texts; the built-in ones stay. Returns 0.
int FreeConstraint(RcInfo* pRcInfo);
