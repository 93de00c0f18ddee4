// Buffered reading of the page input straight from its descriptor, so that a
// termination request brings a waiting read back at once. The first read of
// a pipe raises its buffer to 1 MiB where the system allows it.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int kInputEnd = -1;

// Next byte of the input (0 to 255), or kInputEnd at the end of the input, on
// a read error, or once a termination request is pending.
int InputGetByte(FILE* pInput);

// Reads up to nSize bytes into pDest: the bytes already buffered, then straight
// from the descriptor until nSize bytes are in, the input ends, or a
// termination request is pending. Returns the number of bytes stored.
int64_t InputReadBlock(FILE* pInput, unsigned char* pDest, int64_t nSize);

// Reads and drops up to nSize bytes, as InputReadBlock would store them.
// Returns the number of bytes dropped.
int64_t InputSkip(FILE* pInput, int64_t nSize);

// Drops the buffered bytes; the next call starts afresh on its stream.
void InputReset();
