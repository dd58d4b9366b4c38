#pragma once

// The program's exit statuses; --help and the manual page list them.
enum class ExitStatus {
    Done = 0,          // done and verified
    Refused = 1,       // the recorder refused a step, or a value read back differs
    BadInput = 2,      // bad usage, profile or roster
    NoRecorder = 3,    // no recorder, or it was lost mid-way
    LoginRefused = 4,  // the recorder refused the password
    Abandoned = 5,     // stopped at once: the recorder at hand was abandoned mid-way
};
