#include "station/ReportPrinter.h"

#include <QPrinter>
#include <QTextDocument>

bool ReportPrinter::Print(const std::string& page, QPrinter& printer) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(page));
    document.print(&printer);
    return printer.printerState() != QPrinter::Error;
}
