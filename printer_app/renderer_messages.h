// What the renderers of one document say on their standard error, read on
// a thread of its own (a renderer never waits on a full pipe) and kept only
// as far as vxprinter needs it: the last "ERROR: " line (the image
// renderer's reason), whether ghostscript ran out of memory and how many
// pages it could not draw at all.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "descriptor.h"

class RendererMessages {
 public:
  RendererMessages() = default;
  ~RendererMessages();  // as Finish
  RendererMessages(const RendererMessages&) = delete;
  RendererMessages& operator=(const RendererMessages&) = delete;

  // Makes the pipe and starts reading it. False when the pipe cannot be made.
  bool Start();
  // The pipe's write end, for the renderers' standard error.
  int WriteFd() const { return m_write.Get(); }
  // Once the renderers have ended: closes this process's write end and
  // reads what is left, for at most a few seconds should a copy of the
  // write end still be open elsewhere.
  void Finish();

  // After Finish: the last "ERROR: " line without its prefix, or empty.
  const std::string& LastError() const { return m_strLastError; }
  // After Finish: a renderer said it ran out of memory (ghostscript's
  // VMerror).
  bool OutOfMemory() const { return m_bOutOfMemory; }
  // After Finish: pages ghostscript left out because it could not draw them
  // at all (a damaged page, or one that needs more memory than the limit:
  // ghostscript 10 then says no more than that, and ends with status 0).
  int PagesNotDrawn() const { return m_nPagesNotDrawn; }

 private:
  void Read();
  void TakeLine(const std::string& strLine);

  Descriptor m_read;
  Descriptor m_write;
  std::thread m_reader;
  std::atomic<bool> m_bFinishing{false};
  std::chrono::steady_clock::time_point m_finishBy;  // set before m_bFinishing
  std::string m_strLastError;
  bool m_bOutOfMemory = false;
  int m_nPagesNotDrawn = 0;
};
