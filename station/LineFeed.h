#pragma once

#include <functional>
#include <streambuf>
#include <string>

// An output buffer that hands each complete line (without its line break) to a
// function, so that what the engine prints reaches the window line by line.
class LineFeed : public std::streambuf {
public:
    // Longer lines are handed over in pieces of this size.
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    explicit LineFeed(std::function<void(const std::string&)> take) : m_take(std::move(take)) {}
    // Hands over the unfinished last line, if any.
    void Finish();

protected:
    int_type overflow(int_type ch) override;

private:
    std::function<void(const std::string&)> m_take;
    std::string m_line;
};
