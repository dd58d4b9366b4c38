#pragma once

#include <sys/types.h>

#include <string>

// A virtual X server (Xvfb) of the benchmark's own, for the figures taken under
// a real X server; it ends with this object.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when Xvfb could not be started.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};
