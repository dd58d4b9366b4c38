/*
 * Owns one descriptor: it closes it when destroyed or replaced, and a moved-from object keeps -1
 * so it closes nothing.
 */
#include "fileio/FileDescriptor.h"

#include <unistd.h>

#include <utility>

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) close(m_fd);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool FileDescriptor::Close() {
    // -1 is stored before close runs, so a later Close or the destructor does nothing even when
    // this close fails.
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || close(fd) == 0;
}
