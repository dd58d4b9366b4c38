/*
 * Paints the banner: OnPaint hands the logo path to DrawPicture, which asks PictureCache for the
 * picture at one decode size and stretches whatever comes back over the client area. The decode
 * size takes the larger of this control's client area and the biggest banner across the login,
 * normal and advanced templates, mapped to pixels. While the cache reports the decode as pending,
 * a repaint is requested after kPendingRepaintMs.
 */
#include "ui/CLogo.h"

#include <algorithm>
#include <filesystem>

#include "platform/CPaintDC.h"
#include "platform/Picture.h"
#include "res/DialogTemplate.h"
#include "ui/PictureCache.h"

std::string CLogo::LogoPath() {
    std::error_code error;
    // The error_code overload gives an empty path on failure instead of throwing, so the result
    // falls back to the relative logo/logo.jpg.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return (folder / "logo" / "logo.jpg").string();
}

void CLogo::OnPaint(CPaintDC& dc) { DrawPicture(dc, LogoPath(), 0, 0); }

Rect CLogo::LargestBannerDlu() {
    // Computed once, on the first call. A missing template, or one without a kControlId control,
    // adds nothing. Width and height are kept in right and bottom.
    static const Rect largest = [] {
        Rect size;
        for (const int id : {ids::login::kTemplate, ids::normal::kTemplate, ids::more::kTemplate}) {
            const res::DialogTemplate* dialog = res::FindTemplate(id);
            if (!dialog) continue;
            for (const res::ControlTemplate& control : dialog->controls) {
                if (control.id != kControlId) continue;
                size.right = std::max(size.right, control.w);
                size.bottom = std::max(size.bottom, control.h);
            }
        }
        return size;
    }();
    return largest;
}

PixelSize CLogo::DecodeSize(const CPaintDC& dc) {
    const Rect client = dc.GetClientRect();
    const Rect largest = dc.MapDialogRect(LargestBannerDlu());
    // The maximum is taken per side: a client of 300x80 against a largest banner of 400x60 asks
    // for 400x80.
    return {std::max(client.Width(), largest.Width()), std::max(client.Height(), largest.Height())};
}

bool CLogo::DrawPicture(CPaintDC& dc, const std::string& path, int x, int y) {
    const PictureCache::Lookup found = PictureCache::Get(path, DecodeSize(dc));
    if (found.pending) RepaintAfter(kPendingRepaintMs);
    if (!found.picture) return false;
    const Rect client = dc.GetClientRect();
    return dc.DrawPicture(*found.picture, x, y, client.Width(), client.Height());
}
