/*
 * Checks the login window's logo banner. Files written under the logo's name are decoded through
 * PictureCache away from the window thread and drawn stretched over the banner. Bad or hostile
 * files draw nothing and do not block the window. An unchanged file is not decoded again. SetUp
 * starts the login window. WriteLogo replaces the file by renaming a fresh one over it. GrabBanner
 * paints, waits for the cache to go idle and paints again. HasPictureColours samples the result
 * for red or blue.
 */
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "platform/Picture.h"
#include "res/ControlIds.h"
#include "tests/picture/samples/JpegSamples.h"
#include "tests/picture/samples/Watchdog.h"
#include "tests/ui/LoginWindowFixture.h"
#include "tests/ui/UiTestEnv.h"
#include "ui/CVelmoraDlg.h"
#include "ui/PictureCache.h"

namespace {

namespace fs = std::filesystem;

// These are opaque red and blue in QRgb's 0xAARRGGBB layout.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

class LogoTest : public LoginWindowFixture {
protected:
    void SetUp() override {
        LoginWindowFixture::SetUp();
        StartLogin();
    }

    fs::path LogoFile() const { return WorkDir() / "logo" / "logo.jpg"; }

    // Replaces the logo file (a new file under the name, as an installer would).
    void WriteLogo(const QByteArray& bytes) const { WriteLogo(bytes.toStdString()); }
    void WriteLogo(const std::string& bytes) const {
        // The bytes go to a temporary name and are then renamed over the logo. A reader sees
        // either the old file or the complete new one, and the new file is a different file under
        // the same name.
        const fs::path temp = WorkDir() / "logo" / "next.tmp";
        std::ofstream(temp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        fs::rename(temp, LogoFile());
    }

    static QByteArray Encode(const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    // Two halves, red on the left, blue on the right, of a shape unlike the banner's.
    static QImage HalvesPicture() {
        QImage image(20, 40, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, x < 10 ? kRed : kBlue);
        }
        return image;
    }

    // The banner once its picture's decode has ended.
    QImage GrabBanner() {
        QWidget* banner = m_login->DlgItemWidget(ids::kLogo);
        Watchdog watchdog(120, "the banner's decode");
        // Grabbing paints the banner, which starts the decode.
        banner->grab();
        // The first grab only starts the decode. Events are processed until the cache is idle, so
        // the second grab paints the decoded picture.
        while (!PictureCache::Idle()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ProcessEvents();
        }
        return banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // What a banner of the login window asks the cache for.
    std::shared_ptr<const Picture> CachedLogo() const {
        QWidget* banner = m_login->DlgItemWidget(ids::kLogo);
        return PictureCache::Get(LogoFile().string(), {banner->width(), banner->height()}).picture;
    }

    // A difference below 40 in each channel absorbs JPEG loss and smoothing. For example, (230,
    // 20, 10) counts as red.
    static bool Near(QRgb actual, QRgb expected) {
        const QColor a(actual);
        const QColor e(expected);
        return std::abs(a.red() - e.red()) < 40 && std::abs(a.green() - e.green()) < 40 &&
               std::abs(a.blue() - e.blue()) < 40;
    }

    static bool HasPictureColours(const QImage& image) {
        // Every fourth pixel in both directions is sampled, so a coloured area narrower than four
        // pixels can be missed.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                if (Near(image.pixel(x, y), kRed) || Near(image.pixel(x, y), kBlue)) return true;
            }
        }
        return false;
    }
};

// The 20 by 40 picture must fill the whole banner. With w = 400, margin is 50, so red is checked
// at x = 150 and blue at x = 250, each one pixel in from the top and bottom edges.
TEST_F(LogoTest, PictureOfAnotherShapeIsStretchedOverTheWholeBanner) {
    WriteLogo(Encode(HalvesPicture(), "PNG"));
    const QImage banner = GrabBanner();
    ASSERT_FALSE(banner.isNull());
    const int w = banner.width();
    const int h = banner.height();
    ASSERT_GT(w, 100);
    // Near the middle the smooth stretch blends the halves.
    const int margin = w / 8;
    const QPoint redCorners[] = {{1, 1}, {1, h - 2}, {w / 2 - margin, 1}, {w / 2 - margin, h - 2}};
    const QPoint blueCorners[] = {{w - 2, 1}, {w - 2, h - 2}, {w / 2 + margin, 1}, {w / 2 + margin, h - 2}};
    for (const QPoint& p : redCorners) EXPECT_TRUE(Near(banner.pixel(p), kRed)) << p.x() << "," << p.y();
    for (const QPoint& p : blueCorners) EXPECT_TRUE(Near(banner.pixel(p), kBlue)) << p.x() << "," << p.y();
}

TEST_F(LogoTest, BadFilesDrawNothing) {
    const QByteArray jpeg = Encode(HalvesPicture(), "JPEG");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("this is no picture at all, just text")},
        {"truncated jpeg", jpeg.left(jpeg.size() / 2)},
        {"empty", QByteArray()},
    };
    // Each bad content must draw no picture colours and raise no prompt. The last check covers the
    // case where no file is present at all.
    for (const auto& c : cases) {
        WriteLogo(c.bytes);
        PromptDriver prompts;
        EXPECT_FALSE(HasPictureColours(GrabBanner())) << c.what;
        EXPECT_TRUE(prompts.Seen().empty()) << c.what;
    }
    fs::remove(LogoFile());
    EXPECT_FALSE(HasPictureColours(GrabBanner()));
}

TEST_F(LogoTest, ReplacedFileShowsAtTheNextRepaintAndARemovedOneGoes) {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(kRed);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(kBlue);
    WriteLogo(Encode(red, "BMP"));
    EXPECT_TRUE(Near(GrabBanner().pixel(5, 5), kRed));
    WriteLogo(Encode(blue, "PNG"));
    EXPECT_TRUE(Near(GrabBanner().pixel(5, 5), kBlue));
    fs::remove(LogoFile());
    EXPECT_FALSE(HasPictureColours(GrabBanner()));
}

// Repeated paints of an unchanged file keep the decode count. Writing the mirrored picture, which
// is new content, adds exactly one decode.
TEST_F(LogoTest, RepaintOfAnUnchangedBannerDecodesNothing) {
    WriteLogo(Encode(HalvesPicture(), "PNG"));
    GrabBanner();
    const long long decodes = PictureCache::DecodeCount();
    GrabBanner();
    GrabBanner();
    EXPECT_EQ(PictureCache::DecodeCount(), decodes);
    WriteLogo(Encode(HalvesPicture().mirrored(true, false), "PNG"));
    GrabBanner();
    EXPECT_EQ(PictureCache::DecodeCount(), decodes + 1);
}

// Headers that declare enormous pictures are refused before any pixel memory is taken.
TEST_F(LogoTest, HugeDeclaredSizesAreRefused) {
    QByteArray png = Encode(HalvesPicture(), "PNG");
    // IHDR width and height sit at bytes 16..23 of a PNG file.
    const unsigned char huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};  // 100000 x 100000
    png.replace(16, 8, reinterpret_cast<const char*>(huge), 8);
    EXPECT_EQ(Picture::Decode(png.toStdString(), {100, 100}), nullptr);

    // The same value goes into both the width field and the height field of the bitmap's info
    // header.
    QByteArray bmp = Encode(HalvesPicture(), "BMP");
    const unsigned char wide[4] = {0x00, 0x00, 0x01, 0x00};  // 65536 pixels wide, little-endian
    bmp.replace(18, 4, reinterpret_cast<const char*>(wide), 4);
    bmp.replace(22, 4, reinterpret_cast<const char*>(wide), 4);
    EXPECT_EQ(Picture::Decode(bmp.toStdString(), {100, 100}), nullptr);
}

// A 24-megapixel camera photo of more than 10 MB shows, decoded at a reduced scale.
TEST_F(LogoTest, LargePhotoShowsDecodedAtTheBannersScale) {
    const std::string photo =
        JpegSamples::Halves({.width = 6000, .height = 4000, .quality = 95, .noise = 60});
    // 10u << 20 is 10485760 bytes. The cached picture may be at most 1500 by 1000, a quarter of
    // each side or less.
    ASSERT_GT(photo.size(), 10u << 20);
    WriteLogo(photo);
    EXPECT_TRUE(HasPictureColours(GrabBanner()));
    const std::shared_ptr<const Picture> decoded = CachedLogo();
    ASSERT_NE(decoded, nullptr);
    EXPECT_LE(decoded->Width(), 6000 / 4);
    EXPECT_LE(decoded->Height(), 4000 / 4);
}

TEST_F(LogoTest, JpegWithBytesAfterItsEndMarkerShows) {
    const std::string jpeg = JpegSamples::Halves({.width = 200, .height = 100});
    // One MiB of filler follows the JPEG's end marker and must not stop the picture from showing.
    WriteLogo(jpeg + std::string(1 << 20, '\x33'));
    EXPECT_TRUE(HasPictureColours(GrabBanner()));
}

// No file at the logo's name keeps the window thread: a paint never decodes,
// it hands the file to a decoder thread and answers at once.
TEST_F(LogoTest, HostileFilesNeverHoldTheWindow) {
    const std::string progressive = JpegSamples::Halves({.width = 1024, .height = 1024, .progressive = true});
    const struct {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"progressive JPEG with its last scan repeated 20000 times",
         [&] { WriteLogo(JpegSamples::WithRepeatedLastScan(progressive, 20000)); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(LogoFile().c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", LogoFile()); }},
    };
    for (const auto& c : cases) {
        // The old logo is removed first, because mkfifo and create_symlink both fail when the name
        // already exists.
        fs::remove(LogoFile());
        c.place();
        Watchdog watchdog(120, c.what);
        QWidget* banner = m_login->DlgItemWidget(ids::kLogo);
        const long long decodes = PictureCache::DecodeCount();
        const PictureCache::Lookup first =
            PictureCache::Get(LogoFile().string(), {banner->width(), banner->height()});
        EXPECT_EQ(first.picture, nullptr) << c.what;
        // pending must be true exactly when this Get started a decode, which shows as a rise in
        // the decode count.
        EXPECT_EQ(first.pending, PictureCache::DecodeCount() > decodes) << c.what;
        // Typing still works right after the Get, so the window thread is not held by the file.
        TypeInto(*m_login, ids::login::kPasswordEdit, QStringLiteral("1234"));
        EXPECT_EQ(m_login->GetDlgItemText(ids::login::kPasswordEdit), u"1234") << c.what;
        EXPECT_FALSE(HasPictureColours(GrabBanner())) << c.what;
    }
}

}  // namespace
