#pragma once

// The wait cursor while the window thread is inside a recorder library call.
//
// The calls are synchronous on the window thread, so nothing of the toolkit can run
// during one, and the toolkit's windows may not be touched from another thread.
// The cursor is therefore set on the window thread just before every call and put
// back as soon as it returns: a call that takes a while shows it throughout, a
// call that returns at once changes it back before it can be seen. Nested calls
// set it once.
class BusyCursor {
public:
    static void InstallOnce();

private:
    static void Begin();
    static void End();
};
