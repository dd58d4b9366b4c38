#pragma once

#include <string>

class QPrinter;

// Prints an HTML page, laid out for the printer's paper: on a printer, or into
// the PDF file the printer is set to.
class ReportPrinter {
public:
    // False when the printer reports an error.
    static bool Print(const std::string& page, QPrinter& printer);
};
