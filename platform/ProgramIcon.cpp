#include "ProgramIcon.h"

#include <QImage>
#include <QPixmap>

#include "DialogTemplate.h"

QIcon ProgramIcon::Load(int iconId) {
    if (iconId != ids::kProgramIcon) return QIcon();
    // Named as PNG, the picture is read by the toolkit's built-in reader: a
    // reader left to guess the format would load every image plugin to ask it.
    return QIcon(QPixmap::fromImage(QImage(QStringLiteral(":/velmora/icon146.png"), "PNG")));
}
