// The bytes of one printer job, mapped from a file or read from standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Owns the job's bytes for the life of the object: a read-only mapping of a
// regular file, or a copy of a pipe or terminal read to its end.
class JobBytes {
 public:
  JobBytes() = default;
  ~JobBytes();
  JobBytes(JobBytes&& other) noexcept;
  JobBytes& operator=(JobBytes&& other) noexcept;
  JobBytes(const JobBytes&) = delete;
  JobBytes& operator=(const JobBytes&) = delete;

  // Loads the job named pszPath, or standard input when pszPath is "-".
  // Returns false with a message in *pError when it cannot be read.
  bool Load(const char* pszPath, std::string* pError);

  std::span<const uint8_t> Bytes() const { return {m_pData, m_nSize}; }

 private:
  void Release();

  const uint8_t* m_pData = nullptr;
  size_t m_nSize = 0;
  void* m_pMapping = nullptr;    // set when m_pData points into a mapping
  std::vector<uint8_t> m_vCopy;  // used when the input cannot be mapped
};
