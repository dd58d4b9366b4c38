#pragma once

#include <memory>
#include <string>

#include "picture/PixelSize.h"

class Picture;

// Decoded pictures by file path, for the window thread. A file is decoded on a
// thread of its own, once: again only when it changed (another file under the
// name, another size or modification time) or is wanted larger than it was
// decoded. Until its decode ends the lookup answers "pending", and the caller
// asks again later.
class PictureCache {
public:
    struct Lookup {
        std::shared_ptr<const Picture> picture;
        bool pending = false;
    };

    // No picture when the file is missing, unreadable, too large or no picture.
    static Lookup Get(const std::string& path, PixelSize target);
    // How many decodes were started, for tests and benchmarks.
    static long long DecodeCount();
    // True when no decode is running or waiting to be collected.
    static bool Idle();
};
