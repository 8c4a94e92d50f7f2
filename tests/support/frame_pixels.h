// Whole frames kept packed (a level's frames at tablet sizes would not fit in memory as they
// are) and compared pixel for pixel within a bound.
#pragma once
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace pw_test {

inline std::string pack(const std::string& rgba) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    std::string out(libdeflate_deflate_compress_bound(c, rgba.size()), '\0');
    out.resize(libdeflate_deflate_compress(c, rgba.data(), rgba.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    // Resizing keeps the bound's room: a kept frame would hold a whole screen's bytes.
    out.shrink_to_fit();
    return out;
}

inline std::string unpack(const std::string& packed, size_t bytes) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::string out(bytes, '\0');
    size_t got = 0;
    const bool ok = libdeflate_deflate_decompress(d, packed.data(), packed.size(), out.data(), out.size(),
                                                  &got) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    return ok && got == bytes ? out : std::string();
}

// How far one frame may be from the other: no channel by more than `channel`, and at most
// `pixels` pixels off at all.
struct Bound {
    int channel = 0;
    size_t pixels = 0;
};

inline ::testing::AssertionResult within(const std::string& a, const std::string& b, Bound bound) {
    if (a.size() != b.size() || a.empty()) return ::testing::AssertionFailure() << "sizes differ";
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 4; ++k)
            d = std::max(d, std::abs(int((unsigned char)a[i + k]) - (unsigned char)b[i + k]));
        if (d > 0) ++off;
        worst = std::max(worst, d);
    }
    if (worst <= bound.channel && off <= bound.pixels) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " pixels off, by up to " << worst;
}

}  // namespace pw_test
