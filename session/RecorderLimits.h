#pragma once

#include <cstddef>

// The recorder's fixed sizes. Every program and the virtual recorder take them
// from here.
namespace recorder_limits {

// Password length: the login and the password change always pass this count.
inline constexpr size_t kPasswordLength = 6;
// The password a recorder comes with from the factory.
inline constexpr char kFactoryPassword[] = "000000";
// The two parts of the ID text, "DDDDD-OOOOOO".
inline constexpr size_t kDeviceNumberLength = 5;
inline constexpr size_t kOfficerNumberLength = 6;
// The buffer the recorder fills with its ID text or its firmware version.
inline constexpr size_t kReceiveBufferBytes = 50;

}  // namespace recorder_limits
