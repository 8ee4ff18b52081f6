#pragma once

#include <sys/socket.h>

#include <QHostAddress>

namespace vok::platform {

// A new stream socket of family that blocks in no call and is not inherited
// by programs started later (the browser); -1 with errno set on failure.
int OpenStream(int family);

// address and port as the system takes them; false for an address of
// neither family.
bool ToSockAddr(const QHostAddress& address, int port, sockaddr_storage* storage,
                socklen_t* length);

}  // namespace vok::platform
