/*
 * Keeps faults sorted by line and then column, at most kMaxListed of them, and counts the rest.
 * Text formats each fault through InputError::At and ends with how many were not listed.
 */
#include "provision/FaultList.h"

#include <algorithm>

#include "provision/InputError.h"

void FaultList::Add(size_t line, size_t column, std::string what) {
    const auto before = [](const Fault& a, const Fault& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    Fault fault{line, column, std::move(what)};
    // upper_bound puts a fault after any at the same place, so faults at one place keep the order
    // they were added in.
    const auto place = std::upper_bound(m_faults.begin(), m_faults.end(), fault, before);
    // When the list is full, one fault is counted as unlisted. A fault that would go after every
    // kept one is the one left out; otherwise the last kept fault gives way to it.
    if (m_faults.size() == kMaxListed) {
        ++m_unlisted;
        if (place == m_faults.end()) return;
        m_faults.pop_back();
    }
    // The place is searched again after the removal.
    m_faults.insert(std::upper_bound(m_faults.begin(), m_faults.end(), fault, before), std::move(fault));
}

std::string FaultList::Text() const {
    std::string text;
    for (const Fault& fault : m_faults) {
        if (!text.empty()) text += '\n';
        text += InputError::At(m_file, fault.line, fault.column, fault.what).what();
    }
    if (m_unlisted > 0) {
        // Reads "1 more fault" or "3 more faults".
        text += "\n" + m_file + ": " + std::to_string(m_unlisted) + " more fault" +
                (m_unlisted == 1 ? "" : "s") + " after these";
    }
    return text;
}

void FaultList::ThrowIfAny() const {
    if (!Empty()) throw InputError(Text());
}
