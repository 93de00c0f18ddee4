// The exit statuses pwgfilter ends with that its callers tell apart.
#pragma once

// The printer job could not be written or made (printing failed): the
// output is ended as cancelled and an "ERROR: " line says why.
inline constexpr int kPrintingFailedStatus = 10;
