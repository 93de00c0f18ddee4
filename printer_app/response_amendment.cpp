// IPP responses amended where PAPPL 1.3.1 falls short of the standard.
#include "response_amendment.h"

#include <string_view>
#include <utility>

namespace {

// PAPPL's job reasons and their keywords, one row per bit.
constexpr std::pair<pappl_jreason_t, const char*> kJobReasons[] = {
    {PAPPL_JREASON_ABORTED_BY_SYSTEM, "aborted-by-system"},
    {PAPPL_JREASON_COMPRESSION_ERROR, "compression-error"},
    {PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, "document-format-error"},
    {PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR, "document-password-error"},
    {PAPPL_JREASON_DOCUMENT_PERMISSION_ERROR, "document-permission-error"},
    {PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR, "document-unprintable-error"},
    {PAPPL_JREASON_ERRORS_DETECTED, "errors-detected"},
    {PAPPL_JREASON_JOB_CANCELED_AT_DEVICE, "job-canceled-at-device"},
    {PAPPL_JREASON_JOB_CANCELED_BY_USER, "job-canceled-by-user"},
    {PAPPL_JREASON_JOB_COMPLETED_SUCCESSFULLY, "job-completed-successfully"},
    {PAPPL_JREASON_JOB_COMPLETED_WITH_ERRORS, "job-completed-with-errors"},
    {PAPPL_JREASON_JOB_COMPLETED_WITH_WARNINGS, "job-completed-with-warnings"},
    {PAPPL_JREASON_JOB_DATA_INSUFFICIENT, "job-data-insufficient"},
    {PAPPL_JREASON_JOB_INCOMING, "job-incoming"},
    {PAPPL_JREASON_JOB_PRINTING, "job-printing"},
    {PAPPL_JREASON_JOB_QUEUED, "job-queued"},
    {PAPPL_JREASON_JOB_SPOOLING, "job-spooling"},
    {PAPPL_JREASON_PRINTER_STOPPED, "printer-stopped"},
    {PAPPL_JREASON_PRINTER_STOPPED_PARTLY, "printer-stopped-partly"},
    {PAPPL_JREASON_PROCESSING_TO_STOP_POINT, "processing-to-stop-point"},
    {PAPPL_JREASON_QUEUED_IN_DEVICE, "queued-in-device"},
    {PAPPL_JREASON_WARNINGS_DETECTED, "warnings-detected"},
    {PAPPL_JREASON_JOB_HOLD_UNTIL_SPECIFIED, "job-hold-until-specified"},
};

// Up-times, integer(1:MAX) in the standard.
constexpr std::string_view kUpTimes[] = {"printer-up-time", "job-printer-up-time",
                                         "system-up-time"};

// True only for the three names in kUpTimes; a null name counts as none.
bool IsUpTime(const char* pszName) {
  if (pszName == nullptr) return false;
  for (std::string_view svName : kUpTimes) {
    if (svName == pszName) return true;
  }
  return false;
}

// Every value below 1 of an integer-tagged up-time attribute, in any group of the response, is set
// to 1. A printer-up-time of 0 becomes 1, and one of 57 stays 57. Attributes with other names or
// value tags are left alone.
void RaiseUpTimes(ipp_t* response) {
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr != nullptr;
       attr = ippNextAttribute(response)) {
    if (ippGetValueTag(attr) != IPP_TAG_INTEGER || !IsUpTime(ippGetName(attr))) continue;
    for (int i = 0; i < ippGetCount(attr); ++i) {
      // ippSetInteger takes the attribute by address because libcups may move it when a value
      // changes; the walk then goes on from the response's own cursor.
      if (ippGetInteger(attr, i) < 1) ippSetInteger(response, &attr, i, 1);
    }
  }
}

// The job-state-reasons of the job a Print-Job or Create-Job made, when
// PAPPL's answer has none.
void AddJobReasons(pappl_client_t* client, ipp_t* response) {
  // A job-id in the job group marks a response that reports a created job. An existing
  // job-state-reasons of any value tag, in any group, leaves the response as it is.
  ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
  if (id == nullptr || ippGetGroupTag(id) != IPP_TAG_JOB ||
      ippFindAttribute(response, "job-state-reasons", IPP_TAG_ZERO) != nullptr)
    return;
  // The job is looked up by that id on the client's printer; with no printer or no such job,
  // nothing is added.
  pappl_printer_t* printer = papplClientGetPrinter(client);
  pappl_job_t* job =
      printer != nullptr ? papplPrinterFindJob(printer, ippGetInteger(id, 0)) : nullptr;
  if (job == nullptr) return;
  const std::vector<const char*> keywords = JobReasonKeywords(papplJobGetReasons(job));
  // The keywords are string literals from kJobReasons or "none", so the const tag lets libcups
  // keep the pointers as they are. The list always holds at least one value.
  ippAddStrings(response, IPP_TAG_JOB, IPP_CONST_TAG(IPP_TAG_KEYWORD), "job-state-reasons",
                static_cast<int>(keywords.size()), nullptr, keywords.data());
}

}  // namespace

// Walks kJobReasons in row order, so keywords come out in that order: reasons with the queued and
// printing bits give "job-printing", then "job-queued". A set bit with no row is left out.
std::vector<const char*> JobReasonKeywords(pappl_jreason_t reasons) {
  std::vector<const char*> keywords;
  for (const auto& [bit, pszKeyword] : kJobReasons) {
    if ((reasons & bit) != 0) keywords.push_back(pszKeyword);
  }
  // An empty reason set still yields one value, since job-state-reasons is a set of at least one
  // keyword.
  if (keywords.empty()) keywords.push_back("none");
  return keywords;
}

void AmendResponse(pappl_client_t* client) {
  ipp_t* request = papplClientGetRequest(client);
  ipp_t* response = papplClientGetResponse(client);
  // With no request or no response there is nothing to amend.
  if (request == nullptr || response == nullptr) return;
  // Up-times are raised in every response, whatever the operation or status.
  RaiseUpTimes(response);
  const ipp_op_t op = ippGetOperation(request);
  // Status codes up to successful-ok-events-complete are the successful ones, so a failed
  // Print-Job or Create-Job gets no reasons added.
  if ((op == IPP_OP_PRINT_JOB || op == IPP_OP_CREATE_JOB) &&
      ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE)
    AddJobReasons(client, response);
}
