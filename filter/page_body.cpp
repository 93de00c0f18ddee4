// The page body: takes the page's lines from the band buffer (bottom up and
// right to left when the page is turned), converts them to grey for mono
// jobs, encodes them and merges runs of identical lines into one encoded line
// with a repeat count of up to 256. Encoded lines are gathered in a page
// output buffer and leave in large blocks; a body that fits in the buffer is
// kept there and sent again as it stands for the next uncollated copy of the
// same page, which the copy spool replays byte for byte (the job's copy plan
// says which copies are such replays).
//
// A body that cannot be made (no memory for its work areas, a band that does
// not hold the page) fails the job: the page body operation notes the cause
// in the job's record and returns non-zero, and the job loop ends the job.
#undef NDEBUG  // the assertions guard programming errors in every build
#include "page_body.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "copy_plan.h"
#include "job_run.h"
#include "line_encoder.h"
#include "paper_facts.h"
#include "pjl_framing.h"

namespace {

constexpr size_t kRgbBytes = 3;
// A pending line's repeat byte at which the next identical line closes the
// group: it becomes 255 (256 lines) and is written at once.
constexpr unsigned char kLastRepeatBeforeFull = 254;
// Size of the page output buffer: the encoded lines leave in blocks of about
// this size rather than one write per line. A text page at 300 dpi usually
// encodes to less than this, so that its body can be kept for a replay.
constexpr size_t kMinBatchSize = size_t{2} << 20;

// Back sides of long-edge duplex jobs (an even count of headers written, the
// current page's included) and the papers whose facts say so (the two Chou
// envelopes) are printed turned by 180 degrees.
bool IsReversedPage(const PrintSettings& stSettings, const PageState& stState) {
  const PaperFact* pFact = FindPaperFactByCode(stSettings.nPaperSize);
  if (pFact != nullptr && pFact->bTurned) return true;
  return stSettings.nDuplex == kDuplexLongEdge && stState.pPageWork->nPagesWritten % 2 == 0;
}

// Copies nPixels RGB pixels in reverse order, each pixel's bytes kept in order.
void ReversePixels(unsigned char* pOut, const unsigned char* pIn, size_t nPixels) {
  const unsigned char* pSrc = pIn + kRgbBytes * nPixels;
  for (size_t i = 0; i < nPixels; ++i, pOut += kRgbBytes) {
    pSrc -= kRgbBytes;
    pOut[0] = pSrc[0];
    pOut[1] = pSrc[1];
    pOut[2] = pSrc[2];
  }
}

std::unique_ptr<unsigned char[]> AllocBytes(size_t nSize) {
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[nSize]);
}

// A page output buffer, kept for the whole run; what body it holds for the
// job is its KeptBody in the job's record.
struct PageOutput {
  std::unique_ptr<unsigned char[]> pData;
  size_t nSize = 0;
  KeptBody* pKept = nullptr;  // the job's record of its body

  // True when it holds the body that the copy before this one of the page
  // had, for pixels of this shape.
  bool HoldsCopyBefore(const BodyShape& stShape) const {
    return pKept->nLength != 0 && pKept->nPageNumber == nPageNumber &&
           pKept->nCopyIndex == nCopyIndex - 1 && pKept->stShape == stShape;
  }

  // Makes the buffer at least nNeeded bytes large. False when that fails.
  bool Reserve(size_t nNeeded) {
    if (nSize >= nNeeded) return true;
    pKept->nLength = 0;
    pData = AllocBytes(nNeeded);
    nSize = pData ? nNeeded : 0;
    return pData != nullptr;
  }
};

// The page output buffers. A job with copies per sheet (uncollated duplex
// copies) writes the sides of a sheet, and its white back, in turn: it
// keeps one body for each, so that the further copies of the sheet are
// written without encoding them again. Every other job uses the first.
std::array<PageOutput, kMaxKeptBodies> g_aPageOutputs;

// The first nOutputs page output buffers, each tied to its kept body in the
// job's record.
std::span<PageOutput> OutputsOfJob(size_t nOutputs) {
  JobRun& stRun = CurrentJobRun();
  for (size_t i = 0; i < nOutputs; ++i) g_aPageOutputs[i].pKept = &stRun.aKeptBodies[i];
  return std::span<PageOutput>(g_aPageOutputs.data(), nOutputs);
}

// The buffer that holds the body of the copy before this one of the page,
// when the copy plan makes this copy a replay of it; else nullptr.
PageOutput* KeptBodyOf(const BodyShape& stShape, const CopyPlan& stPlan,
                       std::span<PageOutput> outputs) {
  if (BodySourceOf(stPlan, nPageNumber, nCopyIndex) != BodySource::kReplay) return nullptr;
  for (PageOutput& output : outputs) {
    if (output.HoldsCopyBefore(stShape)) return &output;
  }
  return nullptr;
}

// The buffer a new body is written into: the one that held this page, else
// one that holds none, else the one written longest ago.
PageOutput& OutputForNewBody(std::span<PageOutput> outputs) {
  const auto first = outputs.begin();
  const auto last = outputs.end();
  auto it = std::find_if(first, last, [](const PageOutput& output) {
    return output.pKept->nLength != 0 && output.pKept->nPageNumber == nPageNumber;
  });
  if (it == last) {
    it = std::find_if(first, last,
                      [](const PageOutput& output) { return output.pKept->nLength == 0; });
  }
  if (it == last) {
    it = std::min_element(first, last, [](const PageOutput& a, const PageOutput& b) {
      return a.pKept->nLastUse < b.pKept->nLastUse;
    });
  }
  return *it;
}

// Writes one page body. The work areas are sized from the page and allocated
// once per page; nothing is allocated per line. Ending a group of identical
// lines ("writing" the pending line) moves it into the page output buffer,
// which goes to WriteOutput when it is full and at the end of the page.
class PageBodyWriter {
 public:
  PageBodyWriter(size_t nWidth, bool bGray, bool bReversed, PageOutput& stOutput)
      : m_nWidth(nWidth), m_bGray(bGray), m_bReversed(bReversed), m_stOutput(stOutput) {
    m_stEncoder.nLineRepeat = 1;
    m_stEncoder.nBytesPerPixel = bGray ? 1 : kRgbBytes;
    m_stEncoder.nLineBytes = static_cast<uint32_t>(nWidth * m_stEncoder.nBytesPerPixel);
  }
  ~PageBodyWriter() { FreeLineEncoder(&m_stEncoder); }
  PageBodyWriter(const PageBodyWriter&) = delete;
  PageBodyWriter& operator=(const PageBodyWriter&) = delete;

  // Allocates the line store and the reversed and grey lines this page needs.
  bool Allocate() {
    // An encoded line never exceeds its repeat byte, its pixel bytes and one
    // control byte per pixel.
    m_nStoreSize = 1 + m_stEncoder.nLineBytes + m_nWidth;
    m_pStore = AllocBytes(m_nStoreSize);
    m_stOutput.pKept->nLength = 0;
    const bool bOutput = m_stOutput.Reserve(std::max(kMinBatchSize, m_nStoreSize));
    m_pBatch = m_stOutput.pData.get();
    m_nBatchSize = m_stOutput.nSize;
    if (m_bReversed) m_pReversed = AllocBytes(kRgbBytes * m_nWidth);
    if (m_bGray) m_pGray = AllocBytes(m_nWidth);
    return m_pStore && bOutput && (!m_bReversed || m_pReversed) && (!m_bGray || m_pGray);
  }

  // Encodes one RGB line and merges it into the pending group. False when the
  // page body has to stop: a failed write (OutputError() tells), or the
  // encoder out of memory.
  bool AddLine(const unsigned char* pRgbLine) {
    // A line equal to the previous one of the page encodes to the same bytes:
    // no need to turn, convert or encode it again.
    if (m_pPreviousLine != nullptr &&
        memcmp(pRgbLine, m_pPreviousLine, kRgbBytes * m_nWidth) == 0) {
      return RepeatLastLine();
    }
    m_pPreviousLine = pRgbLine;
    const unsigned char* pLine = pRgbLine;
    if (m_bReversed) {
      ReversePixels(m_pReversed.get(), pLine, m_nWidth);
      pLine = m_pReversed.get();
    }
    if (m_bGray) {
      RgbToGray(m_pGray.get(), pLine, static_cast<int16_t>(m_nWidth));
      pLine = m_pGray.get();
    }
    const int64_t nEncoded = EncodeLine(&m_stEncoder, pLine);
    if (nEncoded < 0) return false;
    // The line store is sized for the longest encoded line (Allocate).
    assert(static_cast<uint64_t>(nEncoded) <= m_nStoreSize);
    return MergeLine(m_stEncoder.pOutput, static_cast<size_t>(nEncoded));
  }

  // Writes the pending line, if any, and everything still in the page output
  // buffer. False when the write failed.
  bool Finish() { return WritePending() && FlushBatch(); }

  // After a successful Finish: the length of the whole body when it left in
  // one block and so still stands in the page output buffer, else 0.
  size_t WholeBodyLength() const { return m_nBlocksWritten == 1 ? m_nLastBlock : 0; }

 private:
  // Ends the pending group: moves the pending line, if any, into the page
  // output buffer. False when the buffer had to be written and that failed.
  bool WritePending() {
    if (m_nPendingLength == 0) return true;
    if (m_nPendingLength > m_nBatchSize - m_nBatchUsed && !FlushBatch()) return false;
    memcpy(m_pBatch + m_nBatchUsed, m_pStore.get(), m_nPendingLength);
    m_nBatchUsed += m_nPendingLength;
    m_nPendingLength = 0;
    return true;
  }

  // Writes the page output buffer. False when the write failed.
  bool FlushBatch() {
    const size_t nUsed = m_nBatchUsed;
    m_nBatchUsed = 0;
    ++m_nBlocksWritten;
    m_nLastBlock = nUsed;
    return WriteOutput(m_pBatch, nUsed) != 0;
  }

  // The current line equals the last one encoded, whose bytes are still in
  // the line store: merge it as a repeat, or start a new group with it when
  // the last group has just been written at 256 lines.
  bool RepeatLastLine() {
    if (m_nPendingLength != 0) return AddRepeat();
    m_pStore[0] = 0;
    m_nPendingLength = m_nLastLength;
    return true;
  }

  // The pending line is printed once more.
  bool AddRepeat() {
    if (m_pStore[0] != kLastRepeatBeforeFull) {
      ++m_pStore[0];
      return true;
    }
    m_pStore[0] = 255;
    return WritePending();
  }

  bool MergeLine(const unsigned char* pEncoded, size_t nLength) {
    if (m_nPendingLength == 0) {
      Keep(pEncoded, nLength);
      return true;
    }
    if (IsSameAsPending(pEncoded, nLength)) return AddRepeat();
    if (!WritePending()) return false;
    Keep(pEncoded, nLength);
    return true;
  }

  // Same length and the same bytes after the repeat byte.
  bool IsSameAsPending(const unsigned char* pEncoded, size_t nLength) const {
    return nLength == m_nPendingLength &&
           memcmp(m_pStore.get() + 1, pEncoded + 1, nLength - 1) == 0;
  }

  void Keep(const unsigned char* pEncoded, size_t nLength) {
    memcpy(m_pStore.get(), pEncoded, nLength);
    m_nPendingLength = nLength;
    m_nLastLength = nLength;
  }

  const size_t m_nWidth;
  const bool m_bGray;
  const bool m_bReversed;
  LineEncoder m_stEncoder{};
  std::unique_ptr<unsigned char[]> m_pStore;
  std::unique_ptr<unsigned char[]> m_pReversed;
  std::unique_ptr<unsigned char[]> m_pGray;
  PageOutput& m_stOutput;
  unsigned char* m_pBatch = nullptr;  // the page output buffer
  size_t m_nStoreSize = 0;
  size_t m_nPendingLength = 0;  // 0: no line pending (an encoded line has at least 1 byte)
  size_t m_nLastLength = 0;     // length of the last line encoded, kept in the line store
  size_t m_nBatchSize = 0;
  size_t m_nBatchUsed = 0;
  size_t m_nBlocksWritten = 0;
  size_t m_nLastBlock = 0;
  const unsigned char* m_pPreviousLine = nullptr;  // previous source line in the band buffer
};

// True when the band buffer holds nLines lines of nStride bytes.
bool BandHoldsPage(int64_t nLines, size_t nStride) {
  if (nStride == 0) return true;
  return pBandBuffer != nullptr && nBandBufferSize >= 0 &&
         static_cast<uint64_t>(nBandBufferSize) / nStride >= static_cast<uint64_t>(nLines);
}

// A body that could not be made: the cause goes to the job's record, which
// ends the job. Returns the page body's failure status.
int16_t BodyNotMade(int nError) {
  NoteMakeError(nError);
  return 1;
}

// Encodes the band into a new body through stOutput and, when it left in one
// block, keeps it there for a replay. 0, also for a failed write (the output
// routine has noted it) or a cancelled job; else BodyNotMade's status.
int16_t WriteNewBody(const BodyShape& stShape, size_t nStride, PageOutput& stOutput) {
  const int32_t nHeight = stShape.nHeight;
  PageBodyWriter writer(static_cast<size_t>(stShape.nWidth), stShape.bGray, stShape.bReversed,
                        stOutput);
  if (!writer.Allocate()) return BodyNotMade(ENOMEM);
  for (int32_t n = 0; n < nHeight; ++n) {
    // A cancelled job sends nothing more of the page: the cancel sequence follows.
    if (g_nCancelRequested) return 0;
    const int32_t nLine = stShape.bReversed ? nHeight - 1 - n : n;
    if (!writer.AddLine(pBandBuffer + static_cast<size_t>(nLine) * nStride)) {
      // A failed write is the output's failure, noted there; a write cut by
      // a termination request is part of the cancel.
      return g_nCancelRequested || OutputError() != 0 ? 0 : BodyNotMade(ENOMEM);
    }
  }
  if (writer.Finish()) {
    *stOutput.pKept = {writer.WholeBodyLength(), nPageNumber, nCopyIndex, stShape,
                       stOutput.pKept->nLastUse};
  }
  return 0;
}

}  // namespace

int16_t WritePageBody(JobSettings* pJob, PageState* pState) {
  assert(pState && pState->pPageWork);
  if ((pState->nPageFlags & kPageFlagBlank) != 0) return 0;
  // Output that has failed takes nothing more: the job ends as failed.
  if (OutputError() != 0) return 0;
  const PrintSettings& stSettings = pJob->stSettings;
  const int32_t nWidth = stSettings.nPixelWidth;
  const int32_t nHeight = stSettings.nPixelHeight;
  if (nWidth < 0 || nHeight <= 0) return 0;
  const size_t nStride = kRgbBytes * static_cast<size_t>(nWidth);
  if (!BandHoldsPage(nHeight, nStride)) return BodyNotMade(EINVAL);

  const BodyShape stShape{nWidth, nHeight, stSettings.nColorMode == 0,
                          IsReversedPage(stSettings, *pState)};
  const CopyPlan stPlan = PlanCopies(stSettings);
  const std::span<PageOutput> outputs = OutputsOfJob(stPlan.nKeptBodies);
  // A further uncollated copy holds the same pixels as the copy of the same
  // page before it (the spool replays them byte for byte): the same shape
  // gives the same body.
  if (PageOutput* pHolder = KeptBodyOf(stShape, stPlan, outputs)) {
    if (g_nCancelRequested) return 0;
    KeptBody& stKept = *pHolder->pKept;
    if (WriteOutput(pHolder->pData.get(), stKept.nLength) != 0) {
      stKept.nCopyIndex = nCopyIndex;
    } else {
      stKept.nLength = 0;
    }
    return 0;
  }
  PageOutput& stOutput = OutputForNewBody(outputs);
  stOutput.pKept->nLastUse = ++CurrentJobRun().nBodyWrites;
  return WriteNewBody(stShape, nStride, stOutput);
}
