// Any PNG picture as colours in memory, for decoding stereograms: every
// colour type and bit depth through libpng, 16-bit samples cut to 8, alpha
// and transparency ignored, no gamma applied.
#pragma once

#include <string>

#include "engine/stereogram_reveal.h"

// The largest picture read: as wide as a row buffer, and this many dots.
inline constexpr int widestColourPng = 16000;
inline constexpr long mostColourPngDots = 32L * 1024 * 1024;

// Reads the file into `picture`. False with the reason in *why: not a PNG,
// damaged, larger than the limits above, or unreadable.
bool readColourPng(const std::string& path, ColourPicture& picture, std::string* why);
