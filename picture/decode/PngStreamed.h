#pragma once
// The road for pictures that do not fit the fast one: interlaced ones, those whose
// inflated rows outgrow their pixels by much (16 bits a sample) or whose image data would
// have to be joined from many chunks, and the streams libdeflate refuses that may still
// hold every row. The image data is inflated with zlib a few rows at a time, and each
// batch of rows read before the next is inflated.
#include "bytes/ByteBlock.h"
#include "picture/decode/PngPasses.h"
#include "picture/decode/PngRowReader.h"

#include <vector>

// Reads every row of the `passes` from the image data (the IDAT chunks' data, in order).
// As libpng does, it stops once the last row is in: data that goes on past the rows, or
// a stream that stops with no final block after them, still gives the picture. False
// when the data is damaged or ends before the last row.
bool readPngStreamed(const std::vector<ByteView>& imageData, const std::vector<PngPass>& passes, PngRowReader& reader);
