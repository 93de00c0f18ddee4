// The printer job of one PAPPL job: the job's settings file made with the
// settings tool, pwgfilter fed with pages, and pwgfilter's output copied to
// the device. Shared by the raster driver and the PDF filter.
#pragma once

#include <pappl/pappl.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "descriptor.h"
#include "guarded_device.h"
#include "job_directory.h"
#include "job_geometry.h"
#include "printed_pages.h"
#include "raster_filter_run.h"
#include "standard_job_options.h"

struct AppContext;
struct ModelDriver;

class JobOutput {
 public:
  // The job, the device its output goes to, and the model that prints it.
  JobOutput(pappl_job_t* pJob, pappl_device_t* pDevice, const AppContext& context,
            const ModelDriver& driver);
  ~JobOutput();  // stops what still runs: pwgfilter, a renderer, the threads
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;

  // Makes the job's settings file from the options (through the settings
  // tool, which checks them against the model's function list), reads the
  // page image size back and starts pwgfilter with the job's name and user.
  // False after a message on the job (job-state-message and log) saying why.
  bool Start(const StandardJobOptions& options);

  int Width() const { return m_geometry.nWidth; }  // page image size in pixels
  int Height() const { return m_geometry.nHeight; }
  bool Duplex() const { return m_geometry.bDuplex; }  // the job prints both sides

  // The job's private directory in the spool, removed with the job: for
  // the renderers' temporary files.
  const std::string& DirectoryPath() const { return m_directory.Path(); }

  // pwgfilter's standard input, for a page pump.
  int InputFd() const { return m_filter.InputFd(); }

  // Raised when the job is cancelled (watched from its own thread).
  const volatile sig_atomic_t* CancelFlag() const { return &m_nCancel; }

  // Raster pages: a page of Width() x Height() RGB pixels, row by row.
  // BeginPage writes the page header; EndPage completes missing rows with
  // white. False when pwgfilter no longer reads.
  bool BeginPage();
  bool WriteRow(const uint8_t* pRgb);
  bool EndPage();
  // Sends pwgfilter's new-sheet marker (after ending a page still open): in
  // a duplex job the next page begins a sheet of its own.
  bool SendNewSheet();
  int PagesBegun() const { return m_nPagesBegun; }

  // Reports a failure on the job (job-state-message and log; the first one
  // counts); Finish then fails.
  void Fail(const std::string& strWhy);

  // pwgfilter stopped taking pages (a page pump's write failed): Finish
  // fails the job with the cause, the device's failure or pwgfilter's own
  // message or end, and only when none is known with strWhy.
  void InputClosed(const std::string& strWhy);

  // Ends the job: closes pwgfilter's input (after a cancel: lets pwgfilter
  // end the job in its cancelled form first), waits for pwgfilter and for
  // the last byte at the device. True for a printed or cleanly cancelled
  // job; false after a message on the job. Sets job-impressions-completed
  // to the pages the printer got (PrintedPageCounter).
  bool Finish();

 private:
  bool MakeSettings(const StandardJobOptions& options);
  bool StartFilter();
  bool WriteAll(const uint8_t* pData, size_t nLength);
  void ForwardOutput();
  void WatchCancel();
  void StopWatch();
  void Report(pappl_loglevel_t level, const std::string& strText);
  // Why the device failed, as the job's message says it.
  std::string DeviceFailure() const;
  // Why a job that was not cancelled failed once pwgfilter ended with
  // nStatus and the device counted nDeviceBytes of it; empty when it printed.
  std::string FailureCause(int nStatus, size_t nDeviceBytes) const;
  // pwgfilter's part of it: its own message, else its end.
  std::string FilterFailure(int nStatus) const;
  // Raises job-impressions-completed to the pages the device has written;
  // bExact (at the end) also lowers it, past PAPPL's count of pages read.
  void ReportImpressions(bool bExact);

  pappl_job_t* m_pJob;
  pappl_device_t* m_pDevice;
  const AppContext& m_context;
  const ModelDriver& m_driver;
  DeviceJob m_deviceJob;  // the job's hold on its device
  JobDirectory m_directory;
  std::string m_strRcPath;
  JobGeometry m_geometry;
  RasterFilterRun m_filter;
  Descriptor m_output;      // pwgfilter's standard output
  Descriptor m_messages;    // pwgfilter's standard error
  Descriptor m_cancelWake;  // readable once m_nCancel is raised (an eventfd)
  volatile sig_atomic_t m_nCancel = 0;
  std::atomic<bool> m_bStopWatch{false};
  std::thread m_forwarder;
  std::thread m_watcher;
  std::atomic<bool> m_bDeviceFailed{false};
  size_t m_nDeviceBytesAtStart = 0;       // the device's byte count before this job
  std::atomic<size_t> m_nBytesHanded{0};  // bytes of this job handed to the device
  std::string m_strFilterError;           // pwgfilter's last "ERROR: " line
  PrintedPageCounter m_printed;           // pages handed to the device (forwarder)
  std::string m_strInputClosed;           // why pwgfilter took no more pages
  std::string m_strFailure;               // why the job failed, for its message
  std::vector<uint8_t> m_white;           // one white row
  int m_nRowsWritten = 0;
  int m_nPagesBegun = 0;
  bool m_bPageOpen = false;
};
