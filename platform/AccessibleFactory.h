#pragma once

// Gives the dialogs' links, status lines and drop-down boxes the descriptions a
// screen reader needs; every other widget keeps the toolkit's own.
class AccessibleFactory {
public:
    static void InstallOnce();
};
