// Headers that promise more than the limit of 256 MiB of decoded pixels, and inputs
// found by fuzzing, all failing (or decoding) cleanly.
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"
#include "tests/decoders/DecoderChecks.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include "tests/decoders/UnderAsan.h"

namespace {

void putBe16(ByteBlock& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

// A small JPEG whose frame header (baseline SOF0 or progressive SOF2) is rewritten to
// declare width x height; the data that follows is that of a 16 x 16 picture.
ByteBlock jpegDeclaring(unsigned width, unsigned height, bool progressive) {
    JpegOptions options;
    options.progressive = progressive;
    ByteBlock jpeg = writeJpeg(patternImage(16, 16), options);
    const std::uint8_t marker[] = {0xFF, static_cast<std::uint8_t>(progressive ? 0xC2 : 0xC0)};
    const auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
    if (sof == jpeg.end()) return {};
    const auto at = static_cast<std::size_t>(sof - jpeg.begin());
    putBe16(jpeg, at + 5, height);
    putBe16(jpeg, at + 7, width);
    return jpeg;
}

struct HostileJpeg {
    const char* what;
    ByteBlock bytes;
};

// Files of a few hundred bytes declaring far more than the limit, and one progressive
// file whose rows alone would fit (8000 x 8000 x 3 = 192 MB) but whose coefficient
// buffers (another 192 MB at 4:2:0) take it past the limit.
std::vector<HostileJpeg> hostileJpegs() {
    return {
        {"baseline 30000 x 30000", jpegDeclaring(30000, 30000, false)},
        {"baseline 60000 x 60000", jpegDeclaring(60000, 60000, false)},
        {"progressive 30000 x 30000", jpegDeclaring(30000, 30000, true)},
        {"progressive 60000 x 60000", jpegDeclaring(60000, 60000, true)},
        {"progressive 8000 x 8000", jpegDeclaring(8000, 8000, true)},
        // 65500 x 21859 x 3 bytes is 326,204 bytes past 2^32: small once wrapped to 32 bits.
        {"baseline 65500 x 21859", jpegDeclaring(65500, 21859, false)},
    };
}

#ifndef TAVIMOR_UNDER_ASAN
// The process's address space and resident memory now, from /proc/self/statm.
struct MemoryNow {
    std::uint64_t virtualBytes = 0;
    std::uint64_t residentBytes = 0;
};
MemoryNow memoryNow() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    const auto pageBytes = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return {pages * pageBytes, resident * pageBytes};
}
#endif

TEST(Oversize, HeadersAskingForMoreThanTheLimitFail) {
    // BMP: 9000 x 9000 x 3 bytes = 243 MB fits the limit but not the data; 10000 x 10000 does not fit.
    ByteBlock bmp = writeBmp(solidImage(2, 2, 1, 2, 3), 24, false);
    putLe32(bmp, 18, 10000);
    putLe32(bmp, 22, 10000);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Bmp, bmp));

    // PCX: 65536 x 65536 from a 200-byte file; 16384 x 16385 is one row past 256 MiB.
    ByteBlock pcx = writePcx8(solidImage(2, 2, 1, 2, 3));
    putLe16(pcx, 8, 0xFFFF);
    putLe16(pcx, 10, 0xFFFF);
    putLe16(pcx, 66, 0xFFFF);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Pcx8, pcx));
    putLe16(pcx, 8, 16383);
    putLe16(pcx, 10, 16384);
    putLe16(pcx, 66, 16384);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Pcx8, pcx));

    // ICO: a DIB of 16384 x 8192 (x 4 bytes = 512 MiB), and a PNG of 65535 x 65535.
    IconImage dib{solidImage(2, 2, 1, 2, 3)};
    ByteBlock ico = writeIco({dib});
    putLe32(ico, 22 + 4, 16384);
    putLe32(ico, 22 + 8, 16384);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Icon, ico));
    IconImage png{solidImage(2, 2, 1, 2, 3)};
    png.png = true;
    ByteBlock pngIco = writeIco({png});
    std::fill_n(pngIco.begin() + 22 + 16, 8, 0);
    putBe16(pngIco, 22 + 18, 0xFFFF);
    putBe16(pngIco, 22 + 22, 0xFFFF);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Icon, pngIco));
}

TEST(Oversize, JpegFramesLargerThanTheLimitFail) {
    for (const HostileJpeg& jpeg : hostileJpegs()) {
        ASSERT_FALSE(jpeg.bytes.empty()) << jpeg.what;
        EXPECT_LT(jpeg.bytes.size(), 2000u) << jpeg.what;
        EXPECT_FALSE(decodeStillPicture(PictureFormat::Jpeg, jpeg.bytes)) << jpeg.what;
    }
    // The same files declaring a size that fits decode.
    EXPECT_TRUE(decodeStillPicture(PictureFormat::Jpeg, jpegDeclaring(300, 200, false)));
    EXPECT_TRUE(decodeStillPicture(PictureFormat::Jpeg, jpegDeclaring(300, 200, true)));
}

// Each hostile file fails in a child process whose address space is capped at 1 GiB
// above what it already holds: well below what the files declare (2.7 to 21 GB), but
// room for a decoder that wrongly accepted the 8000 x 8000 file to succeed. The child
// must fail every file, keep its peak resident memory within 64 MiB of the parent's,
// and spend under two seconds of CPU on all of them (a decoder that filled the
// declared buffers takes tens of seconds).
TEST(Oversize, JpegFramesLargerThanTheLimitFailFastInACappedProcess) {
#ifdef TAVIMOR_UNDER_ASAN
    GTEST_SKIP() << "ASan reserves terabytes of address space for its shadow memory, so an address-space "
                    "cap cannot be set; the release build runs this test";
#else
    const std::vector<HostileJpeg> files = hostileJpegs();
    const MemoryNow before = memoryNow();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A cap past what rlim_t holds (4 GiB in a 32-bit process) is no cap at all.
        const rlim_t cap = static_cast<rlim_t>(std::min<std::uint64_t>(
            before.virtualBytes + (std::uint64_t{1} << 30), std::numeric_limits<rlim_t>::max()));
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
        int decoded = 0; // one bit for each file that decoded
        for (std::size_t i = 0; i < files.size(); ++i)
            if (decodeStillPicture(PictureFormat::Jpeg, files[i].bytes)) decoded |= 1 << i;
        _exit(decoded);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 100) << "setrlimit failed";
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(WEXITSTATUS(status) & (1 << i), 0) << files[i].what << " decoded";
    const std::uint64_t peakResident = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    EXPECT_LE(peakResident, before.residentBytes + (std::uint64_t{64} << 20));
    const double cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    EXPECT_LT(cpuSeconds, 2.0);
#endif
}

// Every byte of every format overwritten with a few values, and every cut-off: none
// may crash or read outside the bytes (the sanitizer build checks the latter).
TEST(Corruption, EveryByteAndEveryCutOffOfSmallFiles) {
    IconImage icon{patternImage(5, 3, 4)};
    icon.bitsPerPixel = 4;
    JpegOptions progressive;
    progressive.progressive = true;
    progressive.quality = 50;
    JpegOptions cmyk;
    cmyk.colours = JpegColours::Ycck;
    cmyk.quality = 50;
    const std::vector<ByteBlock> files = {
        writeBmp(patternImage(5, 3, 2), 1, false), writeBmp(patternImage(5, 3), 32, true),
        writeIco({icon}), writeCur({IconImage{patternImage(3, 3)}}),
        writePcx8(patternImage(5, 3, 7)), writePcxMono(patternImage(9, 2)),
        writePcx8(patternImage(40, 6, 256), {.literalC0 = true, .xmin = 3, .ymin = 5}),
        writeJpeg(patternImage(9, 9), 50, false), writeJpeg(patternImage(9, 9), progressive),
        writeJpeg(patternImage(9, 9), cmyk),
    };
    for (const ByteBlock& file : files) {
        for (std::size_t size = 0; size <= file.size(); ++size) {
            const ByteView cut = ByteView(file).first(size);
            if (const auto picture = decodeStillPicture(recognizePictureFormat(cut), cut)) {
                EXPECT_TRUE(consistentPicture(*picture)) << "cut at " << size;
            }
        }
        for (std::size_t at = 0; at < std::min<std::size_t>(file.size(), 400); ++at) {
            for (std::uint8_t value : std::initializer_list<std::uint8_t>{0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                ByteBlock bad = file;
                bad[at] = value;
                if (const auto picture = decodeStillPicture(recognizePictureFormat(file), bad)) {
                    EXPECT_TRUE(consistentPicture(*picture)) << "byte " << at << " := " << int{value};
                }
            }
        }
    }
}

}  // namespace
