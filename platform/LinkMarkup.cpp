/*
 * Converts the <a>text</a> link markup with one non-greedy pattern. It can produce HTML in which
 * each anchor's text is also its href, plain text with the tags removed, or just the first
 * anchor's text.
 */
#include "platform/LinkMarkup.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& Anchor() {
    static const QRegularExpression anchor(QStringLiteral("<a>(.*?)</a>"));
    return anchor;
}

}  // namespace

QString LinkMarkup::ToRichText(const QString& markup) {
    const QRegularExpression& anchor = Anchor();
    QString html;
    qsizetype last = 0;
    auto it = anchor.globalMatch(markup);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text around anchors is escaped, so "a<b" shows literally; "See <a>help</a>." becomes
        // "See <a href=\"help\">help</a>."
        html += markup.mid(last, m.capturedStart() - last).toHtmlEscaped();
        const QString text = m.captured(1);
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(text.toHtmlEscaped(), text.toHtmlEscaped());
        last = m.capturedEnd();
    }
    html += markup.mid(last).toHtmlEscaped();
    return html;
}

QString LinkMarkup::ToPlainText(const QString& markup) {
    QString plain = markup;
    plain.remove(QStringLiteral("<a>"));
    plain.remove(QStringLiteral("</a>"));
    return plain;
}

QString LinkMarkup::FirstTarget(const QString& markup) { return Anchor().match(markup).captured(1); }
