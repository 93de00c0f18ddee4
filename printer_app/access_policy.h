// Who may do what, after CUPS' default policy: anyone who reaches the server
// may print, see the printers and follow jobs (others' jobs without their
// private details); a job's owner may act on the job; everything else
// (printers, defaults, queues, other users' jobs, the web pages) needs an
// administrator. Pure decisions over who asks and what the request names;
// the PAPPL side (access_gate.cpp) finds those out.
#pragma once

#include <cups/http.h>
#include <cups/ipp.h>

// Where the requester stands.
enum class Standing {
  kAdministrator,  // root or a member of the admin group, naming this server in its Host header
  kUser,           // someone the server knows for sure: the kernel or a PAM login said who
  kUnverified,     // another host's client without a login: its user name is only a claim
};

// The job or subscription a request names, seen from the requester.
enum class Target {
  kNone,   // none named, or none found
  kOwn,    // the requester's own
  kOther,  // someone else's
};

// The three groups of operations.
enum class OperationKind {
  kPublic,          // printing, printer and job status (the filtered view of others' jobs)
  kOwner,           // acting on one job or subscription: its owner (or an administrator)
  kAdministration,  // everything else, operations this table does not know included
};

// The group of an IPP operation.
OperationKind KindOf(ipp_op_t op);

// True when the requester may make the request: administrators anything;
// others the public operations, and the owner operations on what is their
// own.
bool IsRequestAllowed(ipp_op_t op, Standing who, Target target);

// The HTTP status that refuses a request: forbidden for a known user; for
// another host's client without a login, the way to one: upgrade required
// over plain HTTP, unauthorized (a Basic login) over TLS, and forbidden when
// no PAM service is configured.
http_status_t RefusalStatus(Standing who, bool bLoginService, bool bEncrypted);
