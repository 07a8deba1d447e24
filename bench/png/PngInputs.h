#pragma once
// The PNGs the benchmark decodes, drawn in code (the stand-in's scenes: smooth
// gradients, shapes and a face, roughly what avatars and photos compress to) and
// written with zlib at its default level, the row filters taking turns.
#include "bytes/ByteBlock.h"

#include <cstddef>
#include <string>
#include <vector>

struct PngInput {
    std::string name;
    ByteBlock bytes;
    std::size_t pixels = 0; // width x height
};

// Avatars (100 x 100 RGB; the 96 x 96 interlaced RGBA sample), a 216-colour palette
// picture, an interlaced picture, and photo sizes in RGB and RGBA.
std::vector<PngInput> benchPngs();

// One of them by its name (avatar-rgb, avatar-rgba, palette, interlaced, photo-rgb,
// photo-rgba); no bytes for another name.
PngInput benchPng(const std::string& name);
