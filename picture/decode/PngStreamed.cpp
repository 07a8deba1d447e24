#include "picture/decode/PngStreamed.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Inflated bytes a batch holds: whole rows, at least one.
constexpr std::size_t batchBytes = 64 * 1024;

// The image data, a zlib stream spread over the IDAT chunks, inflated in steps. The
// two-byte zlib header is checked here and the deflate data inflated raw, so the
// Adler-32 after it is not read (the chunks' CRCs cover the same bytes).
class Inflater {
public:
    explicit Inflater(const std::vector<ByteView>& imageData) : pieces(imageData) {}
    ~Inflater() {
        if (open)
            inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool begin() {
        std::uint8_t header[2];
        for (std::uint8_t& byte : header)
            if (!takeByte(byte))
                return false;
        if (!pngZlibHeaderValid(header[0], header[1]))
            return false;
        open = inflateInit2(&stream, -15) == Z_OK;
        stream.next_in = rest.data();
        stream.avail_in = static_cast<uInt>(rest.size());
        return open;
    }

    // Fills `out` with the next `size` bytes of image data (size fits a uInt).
    bool fill(std::uint8_t* out, std::size_t size) {
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(size);
        while (stream.avail_out > 0) {
            if (stream.avail_in == 0) {
                if (next == pieces.size())
                    return false;
                stream.next_in = pieces[next].data();
                stream.avail_in = static_cast<uInt>(pieces[next].size()); // a chunk holds under 2^31 bytes
                ++next;
                continue;
            }
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                return stream.avail_out == 0;
            if (status != Z_OK)
                return false;
        }
        return true;
    }

private:
    bool takeByte(std::uint8_t& byte) {
        while (rest.empty()) {
            if (next == pieces.size())
                return false;
            rest = pieces[next++];
        }
        byte = rest.front();
        rest = rest.subspan(1);
        return true;
    }

    const std::vector<ByteView>& pieces;
    std::size_t next = 0;
    ByteView rest;
    z_stream stream{};
    bool open = false;
};

bool readPass(const PngPass& pass, Inflater& inflater, ByteBlock& batch, PngRowReader& reader) {
    reader.startPass(pass);
    const std::size_t rowsPerBatch = batch.size() / pass.stride();
    for (std::uint32_t done = 0; done < pass.height;) {
        const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(rowsPerBatch, pass.height - done));
        if (!inflater.fill(batch.data(), rows * pass.stride()))
            return false;
        for (std::uint32_t j = 0; j < rows; ++j)
            if (!reader.take(batch.data() + j * pass.stride()))
                return false;
        done += rows;
    }
    return true;
}

} // namespace

bool readPngStreamed(const std::vector<ByteView>& imageData, const std::vector<PngPass>& passes, PngRowReader& reader) {
    Inflater inflater(imageData);
    if (!inflater.begin())
        return false;
    std::size_t widest = 0;
    for (const PngPass& pass : passes)
        widest = std::max(widest, pass.stride());
    ByteBlock batch(std::max(batchBytes, widest));
    return std::all_of(passes.begin(), passes.end(),
                       [&](const PngPass& pass) { return readPass(pass, inflater, batch, reader); });
}
