#pragma once
// The test bar bitmap (resource 159 of the skinned controls' tests): each column's colour, shared
// by the program that writes it and the tests that find it on the screen.
#include <cstdint>

constexpr int kSkinBarWidth = 475;
constexpr int kSkinBarHeight = 13;
constexpr unsigned kSkinBarId = 159;

// 0x00RRGGBB of column x: red rises by one every column from 0x20 (wrapping past 0xFF into
// green's step), blue stays 0x30; no column is black, grey or one of the backgrounds used.
constexpr uint32_t SkinBarColumnRgb(int x) {
    const uint32_t r = 0x20u + static_cast<uint32_t>(x) % 0xE0u;
    const uint32_t g = 0x40u + static_cast<uint32_t>(x) / 0xE0u * 0x30u;
    return (r << 16) | (g << 8) | 0x30u;
}
// The same colour as a COLORREF (0x00BBGGRR), as the DC reads it back.
constexpr uint32_t SkinBarColumnColorref(int x) {
    const uint32_t rgb = SkinBarColumnRgb(x);
    return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}
