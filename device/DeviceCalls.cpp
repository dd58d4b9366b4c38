/*
 * Finds the folder function among the loaded objects at run time. A missing symbol or a null path
 * gives "".
 */
#include "device/DeviceCalls.h"

#include <dlfcn.h>

#include "device/DravinProtocol.h"

std::string DeviceEventFolder() {
    const auto folder = reinterpret_cast<DeviceEventFolderFn>(dlsym(RTLD_DEFAULT, kDeviceEventFolderSymbol));
    const char* path = folder ? folder() : nullptr;
    return path ? path : "";
}
