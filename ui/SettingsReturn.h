#pragma once

// The window the advanced settings window hands the screen back to.
class SettingsReturn {
public:
    // Shows the window again; readRecorder: its fields are read from the recorder anew.
    virtual void ComeBack(bool readRecorder) = 0;

protected:
    ~SettingsReturn() = default;
};
