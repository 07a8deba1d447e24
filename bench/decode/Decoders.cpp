/*
 * Picks the decoders for a format name: our own decoder and a list of peers. Each is wrapped to
 * return the decoded width, with 0 for a failed decode.
 */
#include "Decoders.h"

#include "PeerDecoders.h"
#include "picture/decode/DecodeBmp.h"
#include "picture/decode/DecodeIcon.h"
#include "picture/decode/DecodeJpeg.h"
#include "picture/decode/DecodePcx.h"

namespace {

// An empty result gives width 0, which callers treat as failure.
int widthOf(const std::optional<DecodedPicture>& picture) { return picture ? picture->width : 0; }

}  // namespace

Decoder oursFor(const std::string& format) {
    if (format == "jpeg") return [](ByteView b) { return widthOf(decodeJpeg(b)); };
    if (format == "bmp24" || format == "bmp8") return [](ByteView b) { return widthOf(decodeBmp(b)); };
    if (format == "ico") return [](ByteView b) { return widthOf(decodeIconOrCursor(b)); };
    // Every other format name, pcx8 and pcxmono included, falls to the PCX decoder.
    return [](ByteView b) { return widthOf(decodePcx(b)); };
}

std::vector<Peer> peersFor(const std::string& format) {
    const Decoder qtBmp = [](ByteView b) { return decodeWithQt(b, "BMP"); };
    if (format == "jpeg")
        return {{"qt", [](ByteView b) { return decodeWithQt(b, "JPEG"); }},
                {"stb", decodeWithStb},
                {"libjpeg", decodeWithLibjpeg}};
    if (format == "ico") return {{"qt", [](ByteView b) { return decodeWithQt(b, "ICO"); }}};
    if (format == "bmp8")
        return {{"qt", qtBmp},
                {"qt+rgb", [](ByteView b) { return decodeWithQt(b, "BMP", true); }},
                {"stb", decodeWithStb}};
    if (format == "pcx8" || format == "pcxmono")
        return {{"sdl", decodePcxWithSdl}, {"qt-bmp", qtBmp, true}, {"stb-bmp", decodeWithStb, true}};
    // bmp24 and any unmatched name get Qt's BMP reader and stb_image.
    return {{"qt", qtBmp}, {"stb", decodeWithStb}};
}
