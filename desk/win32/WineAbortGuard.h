#pragma once
// guardAgainstWineAborts: under Wine 8, WinINet asserts when a TLS handshake through a
// proxy tunnel fails (its retry with older protocols connects to the tunnel's target,
// whose address it never looked up: netconnection.c, assert(server->addr_len)), and the
// failed assertion ends the whole process. A service that opens the tunnel and then
// says nothing, or closes it, would take the program down with it, long after the
// layer gave the request up. Under Wine only, this hands such an abort on one of
// WinINet's threads a handler (in ucrtbase, the C runtime Wine's own DLLs use) that
// ends that thread alone; an abort on the thread that called this still ends the
// process. On Windows it does nothing.
namespace internet {

void guardAgainstWineAborts();

}  // namespace internet
