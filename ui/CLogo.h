#pragma once

#include <string>

#include "picture/PixelSize.h"
#include "platform/CStatic.h"
#include "platform/Messages.h"
#include "res/ControlIds.h"

// The banner across the top of the main windows: logo/logo.jpg under the current
// folder, stretched over the whole control. Without a readable picture it draws
// nothing. The picture is decoded off the window thread; until it is ready the
// banner stays empty and looks again a moment later.
class CLogo : public CStatic {
public:
    static constexpr int kControlId = ids::kLogo;
    static constexpr int kPendingRepaintMs = 15;

    void OnPaint(CPaintDC& dc) override;
    // Draws the picture file stretched to the control's client area at (x, y).
    bool DrawPicture(CPaintDC& dc, const std::string& path, int x, int y);
    static std::string LogoPath();

private:
    // The largest banner of the windows' templates, in dialog units: every
    // banner asks for the picture at this size, so that one decode serves all.
    static Rect LargestBannerDlu();
    static PixelSize DecodeSize(const CPaintDC& dc);
};
