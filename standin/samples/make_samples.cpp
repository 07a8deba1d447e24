// make-samples: writes the demo's sample pictures into a folder (creating it) and
// lists which number shows which format.
//   make-samples DIR
#include "standin/samples/SampleSet.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        // create_directories also makes missing parents and leaves an existing folder alone. A
        // failure throws, and the catch below reports it.
        std::filesystem::create_directories(folder);
        for (const samples::Sample& sample : samples::makeSamples()) {
            std::ofstream out(folder / sample.fileName, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(sample.bytes.data()),
                      static_cast<std::streamsize>(sample.bytes.size()));
            // This one check covers both opening and writing: a stream that failed to open sets
            // failbit, and the write then does nothing.
            if (!out) {
                std::fprintf(stderr, "make-samples: cannot write %s\n", (folder / sample.fileName).c_str());
                return 1;
            }
            // Padding names to 12 columns lines the descriptions up.
            std::printf("%-12s %s\n", sample.fileName.c_str(), sample.description.c_str());
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make-samples: %s\n", failure.what());
        return 1;
    }
    return 0;
}
