/*
 * Tests PictureFile, which opens a logo file by name and reads it within a bound, and
 * JpegDecoder::FromFile, which decodes from the descriptor it holds. Open must accept only a
 * non-empty regular file no larger than kMaxBytes, reached directly or through a link, and must
 * never block on a FIFO. ReadAll fails past its bound or once the file has grown. Each test works
 * in its own temporary folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "picture/JpegDecoder.h"
#include "picture/PictureFile.h"
#include "tests/picture/samples/JpegSamples.h"
#include "tests/picture/samples/Watchdog.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class PictureFileTest : public ::testing::Test {
protected:
    // Every test stops at once if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(m_folder.Made()); }

    fs::path Path(const char* name) const { return m_dir / name; }
    void Write(const fs::path& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    TempFolder m_folder{"velmora-picture"};
    // m_dir is declared after m_folder, so m_folder is already made when m_dir is initialised from
    // it.
    const fs::path m_dir = m_folder.Path();
};

TEST_F(PictureFileTest, OnlyANonEmptyRegularFileOfBoundedSizeIsOpened) {
    Write(Path("picture"), JpegSamples::Halves({}));
    Write(Path("empty"), "");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    // A link to a character device whose reads never end must be refused, while the link to the
    // regular picture opens.
    fs::create_symlink("/dev/zero", Path("zero"));
    fs::create_symlink(Path("picture"), Path("link"));
    {
        // Sparse: no disk space taken.
        std::ofstream(Path("huge"), std::ios::binary).put('x');
        // One byte over the limit is enough to be refused.
        fs::resize_file(Path("huge"), PictureFile::kMaxBytes + 1);
    }
    const struct {
        const char* name;
        bool opens;
    } cases[] = {
        {"picture", true}, {"link", true},  {"empty", false}, {"fifo", false},
        {"folder", false}, {"zero", false}, {"huge", false},  {"missing", false},
    };
    // The watchdog is held across the opens, where the FIFO case could otherwise block.
    Watchdog watchdog(30, "opening the picture files");
    for (const auto& c : cases) {
        PictureFile file;
        EXPECT_EQ(file.Open(Path(c.name).string()), c.opens) << c.name;
        // Fd is non-negative exactly when Open succeeded.
        EXPECT_EQ(file.Fd() >= 0, c.opens) << c.name;
    }
}

// The name may be swapped for a FIFO at any moment: an open that followed it
// would wait for a writer for ever.
TEST_F(PictureFileTest, FifoSwappedInUnderTheNameNeverBlocks) {
    const fs::path logo = Path("logo.jpg");
    Write(logo, JpegSamples::Halves({}));
    PictureFile before;
    ASSERT_TRUE(before.Open(logo.string()));
    // The first file stays open in before while the name is taken over by a FIFO.
    fs::remove(logo);
    ASSERT_EQ(::mkfifo(logo.c_str(), 0600), 0);
    Watchdog watchdog(30, "opening a FIFO");
    PictureFile after;
    EXPECT_FALSE(after.Open(logo.string()));
}

TEST_F(PictureFileTest, ReadAllIsBoundedAndNoticesAFileThatGrew) {
    const fs::path path = Path("picture");
    Write(path, std::string(1000, 'a'));
    PictureFile file;
    ASSERT_TRUE(file.Open(path.string()));
    std::string bytes;
    // A bound equal to the size passes and one byte less fails. After 4 bytes are appended, even a
    // bound of 4096 fails, because the file has grown since Open.
    EXPECT_TRUE(file.ReadAll(1000, bytes));
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_FALSE(file.ReadAll(999, bytes));
    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    EXPECT_FALSE(file.ReadAll(4096, bytes));
}

// A camera photo, the natural thing to drop in as the logo: 24 megapixels and
// more than 10 MB, read from the file and decoded at an eighth of its area.
TEST_F(PictureFileTest, LargePhotoIsDecodedFromTheFileAtTheBannersScale) {
    const std::string photo =
        JpegSamples::Halves({.width = 6000, .height = 4000, .quality = 95, .noise = 60});
    ASSERT_GT(photo.size(), 10u << 20);
    Write(Path("photo.jpg"), photo);
    PictureFile file;
    ASSERT_TRUE(file.Open(Path("photo.jpg").string()));
    const JpegDecoder::Result r =
        JpegDecoder::FromFile(file.Fd(), static_cast<size_t>(PictureFile::kMaxBytes), {975, 120}, {});
    ASSERT_EQ(r.outcome, JpegDecoder::Outcome::Decoded);
    EXPECT_EQ(r.size, (PixelSize{1500, 1000}));
}

TEST_F(PictureFileTest, FileReadStopsAtItsBound) {
    const std::string jpeg = JpegSamples::Halves({.width = 256, .height = 256});
    Write(Path("picture"), jpeg);
    PictureFile file;
    ASSERT_TRUE(file.Open(Path("picture").string()));
    // A bound of half the file's size ends the read early, and the decoder reports Truncated
    // rather than Corrupt.
    EXPECT_EQ(JpegDecoder::FromFile(file.Fd(), jpeg.size() / 2, {256, 256}, {}).outcome,
              JpegDecoder::Outcome::Truncated);
}

}  // namespace
