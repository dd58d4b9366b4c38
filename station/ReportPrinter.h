#pragma once

#include <string>
#include <vector>

class QImage;
class QPrinter;

// Prints a page of Qt's rich text, laid out for the printer's paper: on a
// printer, or into the PDF file the printer is set to. The page's QR code
// images "qr:N" are drawn from codeTexts[N].
class ReportPrinter {
public:
    // Pixels a module of a QR code takes in its image: sharp at any scale a label needs.
    static constexpr int kModulePixels = 8;

    // False when a code cannot be drawn or the printer reports an error.
    static bool Print(const std::string& page, const std::vector<std::string>& codeTexts, QPrinter& printer);
    // A QR code of the text, black on white; throws std::runtime_error when the text fits none.
    static QImage CodeImage(const std::string& text);
};
