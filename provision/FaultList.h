#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The faults found in one file the user gave, gathered so that all of them are
// told at once, in line order. Only the first kMaxListed by line are kept; the
// rest are counted, so that a file of nothing but faults costs bounded memory.
class FaultList {
public:
    static constexpr size_t kMaxListed = 100;

    explicit FaultList(std::string file) : m_file(std::move(file)) {}

    void Add(size_t line, size_t column, std::string what);
    bool Empty() const { return m_faults.empty(); }
    // One "file:line:column: what" a line, then how many more there are.
    std::string Text() const;
    // Throws an InputError with Text() when there is a fault.
    void ThrowIfAny() const;

private:
    struct Fault {
        size_t line;
        size_t column;
        std::string what;
    };

    std::string m_file;
    std::vector<Fault> m_faults;  // by line and column
    size_t m_unlisted = 0;
};
