// An owning handle for stdio streams.
#pragma once

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(FILE* pFile) const { std::fclose(pFile); }
};

// A stdio stream closed when the handle goes out of scope.
using FileHandle = std::unique_ptr<FILE, FileCloser>;
