#pragma once

#include <string>

// JPEG files made at test time with libjpeg's encoder, and the hostile
// variants of them that the decoder must survive.
class JpegSamples {
public:
    struct Options {
        int width = 64;
        int height = 32;
        bool progressive = false;
        int quality = 90;
        // Random brightness added to every pixel, as a camera's sensor noise
        // does, which makes a file as large as a camera's.
        int noise = 0;
    };

    // How a print workflow stores the inks: plain CMYK, or with Adobe's marker,
    // which says the inks are stored inverted (255 = no ink), as CMYK or as YCCK.
    enum class InkForm { Cmyk, AdobeCmyk, AdobeYcck };

    // Left half red, right half blue.
    static std::string Halves(const Options& options);
    // The same picture in printing inks.
    static std::string InkHalves(const Options& options, InkForm form);
    // A progressive file whose last scan is repeated `times` more times.
    static std::string WithRepeatedLastScan(const std::string& progressive, int times);
    // The file with its frame header declaring another size.
    static std::string WithDeclaredSize(const std::string& jpeg, int width, int height);
    static int ScanCount(const std::string& jpeg);
};
