// Which server a client sub-command talks to: the one "-u" names, else the
// one on the default port (this user's, then root's, as PAPPL looks).
//
// "-u" takes a server's local socket ("/run/vxprinter-8631.sock"), its
// system URI ("ipp://localhost:8631", ".../ipp/system") or a printer's
// URI ("ipp://localhost:8631/ipp/print/office", which names the printer as
// "-d office" would). PAPPL 1.3.1's sub-commands take "-u" as a printer
// URI only and most ignore it (printers, shutdown, delete and modify with
// it fail), so vxprinter reads it itself, takes it off the command line,
// and sends every connection PAPPL's sub-commands make to their fixed local
// socket to the chosen server instead (by defining httpConnect2, which
// libpappl calls through its procedure linkage table: server_target.cpp).
// Connections PAPPL's sub-commands leave open are closed when the program
// ends (httpClose is defined too, to know which).
#pragma once

#include <optional>
#include <string>
#include <vector>

// A server as "-u" names it.
struct ServerTarget {
  std::string strHost;     // a local socket's path, or a host name or address
  int nPort = 0;           // 0 for a local socket
  bool bTls = false;       // ipps:
  std::string strPrinter;  // the printer a printer URI names, "" for none
};

// Reads a "-u" value; nullopt with the reason in *pstrWhy when it is
// neither a local socket's absolute path nor an ipp: or ipps: URI of a
// server or printer of this kind.
std::optional<ServerTarget> ParseServerTarget(const std::string& strValue, std::string* pstrWhy);

// For a client sub-command's arguments (argv[0] first): takes "-u VALUE"
// out, adding "-d PRINTER" for a printer URI when no "-d" is given, and
// makes the server it names (else the default one) the one this process's
// connections reach. The arguments to hand to PAPPL in *pArgs. False with
// the reason in *pstrWhy for a bad "-u" or a named server that does not
// answer.
bool ChooseServer(int argc, char* argv[], std::vector<std::string>* pArgs, std::string* pstrWhy);
