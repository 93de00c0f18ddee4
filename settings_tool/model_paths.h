// Fixed-size paths and texts of the settings tool: building them without
// cutting anything, and the message for what does not fit.
#pragma once

#include <cstddef>

// Paths and message texts of the settings tool: at most 1024 characters.
inline constexpr int kToolTextSize = 1025;
inline constexpr int kToolTextMax = kToolTextSize - 1;

// The switch that names another settings file than the model's own.
inline constexpr char kRcFileSwitch[] = "-rcfile";
// The settings file's previous contents stay under its name plus this.
inline constexpr char kBackupSuffix[] = ".old";

// Formats a text into pszOut (kToolTextSize bytes). Returns true when the
// whole text fit; otherwise pszOut holds an empty string and false is
// returned, so a cut text can never be used.
bool FormatToolText(char* pszOut, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

// Builds "<base><model>/inf/vx<model><suffix>" into pszOut (kToolTextSize
// bytes), the layout of every model file. False when it does not fit.
bool BuildModelFilePath(char* pszOut, const char* pszBaseDir, const char* pszModel,
                        const char* pszSuffix);

// Writes "Error: <name> :<what> longer than <limit> characters !!" to
// standard error (pszWhat carries its verb, as in "path is") and returns 2,
// the status for a refused over-long name or path.
int ReportTooLong(const char* pszName, const char* pszWhat, int nLimit);
