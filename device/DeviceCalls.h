#pragma once

#include <string>

// The folder the library changes on every attach and detach, or "" when the
// library offers none (only the virtual recorder does).
std::string DeviceEventFolder();
