/*
 * Converts dialog units to pixels from a font's average letter width and line height. Rounding
 * happens at each edge.
 */
#include "platform/DialogUnits.h"

#include <QFontMetrics>

namespace {

// Rounds half away from zero: with base 7, MulDiv(10, 7, 4) is 72 / 4 = 18 for 17.5.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // With a 364-pixel alphabet, 364 / 26 = 14 and (14 + 1) / 2 = 7, so 4 horizontal units are 7
    // pixels.
    m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = metrics.height();
}

int DialogUnits::X(int dlu) const { return MulDiv(dlu, m_baseX, 4); }

int DialogUnits::Y(int dlu) const { return MulDiv(dlu, m_baseY, 8); }

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
    const int left = X(x);
    const int top = Y(y);
    // The size comes from rounded edges, so neighbouring controls share edges: at base 7, X(3) = 5
    // and X(6) = 11 give width 6.
    return QRect(left, top, X(x + w) - left, Y(y + h) - top);
}
