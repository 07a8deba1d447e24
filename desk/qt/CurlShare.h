#pragma once
// What the process's secure exchanges share, so that only the first one to a host
// pays for the whole TLS set-up: libcurl's TLS session cache (a later connection to
// the same host and port resumes the session, an abbreviated handshake) and its
// connection cache (a connection the server keeps open is taken again, only by an
// exchange to the same host, port and proxy). Every new connection still verifies
// the server's certificate: a session is resumed only where it was made, against
// the same trusted authorities, and a server that does not resume it hands over its
// chain again. Plain http exchanges never share: each goes on a connection of its own.
#include <curl/curl.h>

namespace internet {

// The multi handle that drives secure exchanges one at a time, so that libcurl's
// cache of the trusted authorities it keeps (loaded once, not parsed again for
// every connection) lives on; nothing while another exchange holds it, or when
// libcurl refuses one. Give it back with releaseSecureMulti once the exchange's
// handle has left it.
CURLM* takeSecureMulti();
void releaseSecureMulti();

// The share, made on the first call, guarded for transfers on several threads and
// kept until the process ends. Nothing when libcurl is missing or refuses it.
CURLSH* secureShare();

}  // namespace internet
