#include "platform/ProgramIcon.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <optional>

#include "res/DialogTemplate.h"

namespace {

// Decoded once per run: every window and prompt shows the same icon. Dropped
// with the application, before the toolkit's image support goes.
std::optional<QIcon>& Cached() {
    static std::optional<QIcon> icon;
    return icon;
}

void DropCachedIcon() { Cached().reset(); }

}  // namespace

QIcon ProgramIcon::Load(int iconId) {
    if (iconId != ids::kProgramIcon) return QIcon();
    std::optional<QIcon>& icon = Cached();
    if (!icon) {
        // Named as PNG, the picture is read by the toolkit's built-in reader: a
        // reader left to guess the format would load every image plugin to ask it.
        icon = QIcon(QPixmap::fromImage(QImage(QStringLiteral(":/velmora/icon146.png"), "PNG")));
        qAddPostRoutine(DropCachedIcon);
    }
    return *icon;
}
