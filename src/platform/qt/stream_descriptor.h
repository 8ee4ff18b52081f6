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

// True when the connection of fd has been reset by the far end, as against
// closed by it in order. The system's TCP state tells, also after a read of
// another descriptor of the connection has taken the error away.
bool StreamResetByPeer(int fd);

}  // namespace vok::platform
