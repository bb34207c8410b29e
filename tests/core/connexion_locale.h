// A client connection to a local (AF_UNIX) socket, as a peer of the channel between instances makes.
#pragma once

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

// The connected descriptor, -1 when the connection fails. With delaiEnvoi, a full queue makes the
// connection and the writes fail after 100 ms instead of blocking for good.
inline int Connecte(const std::string& chemin, bool delaiEnvoi = true) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (delaiEnvoi) {
        timeval tv{0, 100000};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    }
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, chemin.data(), chemin.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
