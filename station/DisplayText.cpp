/*
 * Decodes UTF-8, with Qt replacing invalid sequences, and rebuilds the text one code point at a
 * time, writing C0 and C1 control characters as \xNN escapes.
 */
#include "station/DisplayText.h"

#include <QList>

namespace {

// Covers C0 below 0x20, DEL at 0x7f, and C1 from 0x80 to 0x9f.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}  // namespace

QString DisplayText::Of(const std::string& utf8) {
    const QString decoded = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString shown;
    for (const uint point : decoded.toUcs4()) {
        const char32_t c = point;
        if (IsControl(c)) {
            // The escape has two lowercase hex digits, padded with zeros: a line break 0x0a
            // becomes "\x0a".
            shown += QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
        } else {
            shown += QString::fromUcs4(&c, 1);
        }
    }
    return shown;
}
