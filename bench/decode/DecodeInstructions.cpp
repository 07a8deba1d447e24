// One decode of one benchmark picture, for counting its instructions under callgrind
// (instructions.sh): the decoder runs once to warm up, then once more inside
// measuredDecode, the only function callgrind collects.
//   bench_decode_instructions FORMAT SIZE DECODER    (DECODER: ours or a peer's name)
#include "BenchInputs.h"
#include "Decoders.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[gnu::noinline]] int measuredDecode(const Decoder& decode, ByteView bytes) { return decode(bytes); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt's image plugins
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FORMAT SIZE DECODER\n", argv[0]);
        return 2;
    }
    const std::string format = argv[1], name = argv[3];
    const BenchInput input = makeBenchInput(format, std::atoi(argv[2]));
    Decoder decode = name == "ours" ? oursFor(format) : nullptr;
    const ByteBlock* file = &input.ours;
    for (const Peer& peer : peersFor(format))
        if (peer.name == name) {
            decode = peer.decode;
            if (peer.readsBmp) file = &input.peerBmp;
        }
    if (!decode) {
        std::fprintf(stderr, "no decoder %s for %s\n", name.c_str(), format.c_str());
        return 2;
    }
    if (decode(*file) != input.size || measuredDecode(decode, *file) != input.size) {
        std::fprintf(stderr, "%s does not read the %s file\n", name.c_str(), format.c_str());
        return 1;
    }
    return 0;
}
