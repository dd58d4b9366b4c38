#pragma once

#include <string>
#include <vector>

#include "report/HtmlReport.h"

class Store;

// This shift's report as a printable HTML page: the store's records of this
// station from the shift's beginning on, one row per unit, with the labels.
class ShiftReportPage {
public:
    struct Page {
        std::string html;
        // For rich text: what the QR code image "qr:N" says, N its index.
        std::vector<std::string> codeTexts;
    };

    // began: the shift's start as records carry times (UtcStamp).
    static Page Render(Store& store, const std::string& began, const std::string& station,
                       HtmlReport::Target target);
};
