#pragma once
// The sample pictures of the demo: one file per number, every format the program
// reads, at avatar sizes (one smaller and several larger than the 70x54 box).
#include "bytes/ByteBlock.h"

#include <string>
#include <vector>

namespace samples {

struct Sample {
    std::string fileName;     // "<uin>.<ext>", or "default.jpg"
    std::string description;  // "JPEG, 100x100, colour: a smiling face"
    ByteBlock bytes;
};

std::vector<Sample> makeSamples();

}  // namespace samples
