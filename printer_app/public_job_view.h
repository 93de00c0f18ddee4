// What everyone may see of someone else's job: its number, addresses, state
// and times, as CUPS shows other users' jobs. Its name, its owner, its
// documents' names and whatever else its owner sent with it are for the
// owner and administrators.
#pragma once

#include <cups/ipp.h>

#include <functional>
#include <string_view>

// True for the job attributes shown to everyone.
bool IsPublicJobAttribute(std::string_view name);

// Removes from the response what is private to jobs that are not the
// requester's: in each job group every attribute that is not public, in
// each event notification group about a job (notify-job-id) every
// attribute that is neither public nor a notify- attribute. isOwn(id) tells
// the requester's jobs; a job group without a job-id counts as nDefaultJob's
// (0: no one's, so it is filtered).
void HideOthersJobDetails(ipp_t* response, const std::function<bool(int)>& isOwn, int nDefaultJob);
