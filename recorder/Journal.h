#pragma once

#include <string>

// The recorder's call journal: one line per call with its arguments and result,
// appended by whichever process made the call. Passwords never reach it (the
// caller masks them). When it grows past kMaxBytes the old part moves to
// "<path>.old", so it cannot fill the disk.
class Journal {
public:
    static constexpr size_t kMaxBytes = 4 << 20;
    // Room for the last lines appended past kMaxBytes before the move.
    static constexpr size_t kMaxReadBytes = 2 * kMaxBytes;

    explicit Journal(std::string path);

    // Adds "<local time> [pid] <entry>". Losing an entry never fails the call.
    void Append(const std::string& entry) const;
    // The whole journal (empty when there is none yet); false when it is not a
    // regular file or is larger than kMaxReadBytes.
    bool Read(std::string& text) const;
    void Clear() const;

private:
    std::string m_path;
};
