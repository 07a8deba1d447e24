#pragma once
// The pictures the decode benchmark reads, made in code: a gradient with noise, so
// JPEG has real work to do, in each file format and size.
#include "bytes/ByteBlock.h"

#include <string>
#include <vector>

struct BenchInput {
    std::string format;  // "jpeg", "bmp24", "bmp8", "ico", "pcx8", "pcxmono"
    int size = 0;        // width and height
    ByteBlock ours;      // the file our decoder reads
    ByteBlock peerBmp;   // for PCX: a BMP of the same pixels, read by the peers; else empty
};

std::vector<BenchInput> makeBenchInputs(const std::vector<int>& sizes);

// One of them: the format (as above) at one size.
BenchInput makeBenchInput(const std::string& format, int size);
