#pragma once
// The message ids the player and the services program share beyond the transport's
// own, the NAT protocol's (NatProtocol.h) and the table requests' (DatabaseMessages.h).

#include <cstdint>

enum ServiceMessageID : std::uint8_t
{
  // The proxy relay: a client's initialisation, the headers of what the proxy forwards
  // to the server (133) or to one client (134), a client's message wrapped for the
  // server (135), a server's registration and its answer (136).
  kMsgProxyClientInit = 132,
  kMsgProxyToServer = 133,
  kMsgProxyToClient = 134,
  kMsgProxyRelayed = 135,
  kMsgProxyRegister = 136,
  // A relayed client's password, checked by its server as a direct client's is and
  // never sent: the server's challenge (u64 nonce, behind 134), the client's answer
  // (the 32-byte digest of nonce and password, wrapped by the proxy as 135), the
  // server's refusal (u8 reason, behind 134).
  kMsgProxyPasswordChallenge = 137,
  kMsgProxyPasswordAnswer = 138,
  kMsgProxyPasswordRefused = 139,
  // The master server: the host row's id, a redirect, a text for the host.
  kMsgMasterServerRowID = 200,
  kMsgMasterServerRedirect = 201,
  kMsgMasterServerText = 202,
  // The connection tester: the server it connected back to refused it (a password,
  // or no free slot) and so was reached, a public address test request, a
  // connect-back that failed.
  kMsgTesterConnectBackRefused = 252,
  kMsgTesterPublicAddressTest = 253,
  kMsgTesterConnectBackFailed = 254
};
