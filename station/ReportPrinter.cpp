/*
 * Prints a rich-text page through QTextDocument. First each QR code is registered as an image
 * resource named "qr:N". Every image is made before the HTML is set, so a text that fits no code
 * stops the print before anything reaches the printer. CodeImage draws each module as a square of
 * kModulePixels pixels in an 8-bit grayscale image.
 */
#include "station/ReportPrinter.h"

#include <QImage>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <stdexcept>

#include "report/QrCode.h"

bool ReportPrinter::Print(const std::string& page, const std::vector<std::string>& codeTexts,
                          QPrinter& printer) {
    QTextDocument document;
    try {
        for (size_t index = 0; index < codeTexts.size(); ++index) {
            // The resources are named "qr:0", "qr:1" and so on, for the page's images to refer to.
            document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qr:%1").arg(index)),
                                 CodeImage(codeTexts[index]));
        }
    } catch (const std::runtime_error&) {
        // Only runtime_error is caught, and it means the printer is never called.
        return false;
    }
    document.setHtml(QString::fromStdString(page));
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

QImage ReportPrinter::CodeImage(const std::string& text) {
    const QrCode::Modules code = QrCode::Encode(text);
    // A code 21 modules wide gives an image 168 pixels square.
    const int side = code.side * kModulePixels;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            // Integer division maps each pixel to its module: pixel 15 falls in module 1.
            if (code.Dark(x / kModulePixels, y / kModulePixels)) line[x] = 0;
        }
    }
    return image;
}
