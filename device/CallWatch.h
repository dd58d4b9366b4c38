#pragma once

#include <utility>

// Tells a watcher when the window thread enters and leaves a recorder library call,
// so that the window layer can show that the program waits. The calls themselves
// stay synchronous. Hooks are set once, before any call, by the window layer;
// without hooks (the provisioning program) a watch does nothing.
class CallWatch {
public:
    using Hook = void (*)();
    static void SetHooks(Hook begin, Hook end);

    CallWatch();
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;
};

// Calls a recorder library function under a CallWatch.
template <class Function, class... Args>
bool RecorderCall(Function function, Args&&... args) {
    const CallWatch watch;
    return function(std::forward<Args>(args)...);
}
