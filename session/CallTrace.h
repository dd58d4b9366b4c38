#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

// The support trace: one line per recorder call, appended to a private file of
// the user's: the time (UTC), the function, its arguments (passwords masked),
// the result and the time the call took. Sessions write to it while it is open;
// the whole process shares one. The file never grows past kSizeLimit: the line
// that would not fit is replaced by one saying the trace was cut, and nothing
// more is appended.
class CallTrace {
public:
    // The environment variable that names the trace file for either program.
    static constexpr char kFileVariable[] = "VELMORA_TRACE";
    static constexpr off_t kSizeLimit = off_t{16} << 20;

    // Opens path for appending: a new file is created 0600 without following a
    // link; an existing one must be a regular file of the user's that nobody else
    // may read or write (checked on the open descriptor). False, with the reason
    // in problem, when the file cannot be used; a trace open before stays open.
    static bool Start(const std::string& path, std::string& problem);
    // Starts the trace the environment names; true when it names none.
    static bool StartFromEnvironment(std::string& problem);
    static void Stop();
    static bool Active();

    static void Record(const char* function, const std::string& arguments, bool ok,
                       std::chrono::nanoseconds spent);
    // A recorder's text up to its first NUL, in quotes, with every byte outside
    // printable ASCII, a quote and a backslash escaped: one line whatever it holds.
    static std::string Quoted(std::string_view bytes);
};
