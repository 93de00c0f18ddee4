// The Host header of a request that administers or reaches someone else's
// job must name this server: a web page elsewhere (DNS rebinding) reaches a
// browser's own machine under a name of its own, which is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when the Host header value (a name or address, with or without a
// port) names this server: "localhost", a loopback address (127.0.0.0/8,
// ::1 in brackets or bare) or one of ownNames (the listen host name, the
// system's host names; compared without case and a final dot; "*", which
// listens everywhere, names nothing). Anything else, a bad port and an
// empty value are false.
bool NamesThisServer(std::string_view hostField, const std::vector<std::string>& ownNames);
