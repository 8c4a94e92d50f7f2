#include "engine/render/picture.h"

#include <libdeflate.h>
#ifdef __EMSCRIPTEN__
#include <cstdio>
#else
#include <png.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/base/safe_file.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace twig {
namespace {

// Bigger than any picture we ship (the largest is about 2 million pixels) or any screen we
// capture; a small file whose header claims a huge picture must not make us allocate gigabytes
// (8192 x 8192 decodes to 256 MB and, with its copies, peaks above a gigabyte).
constexpr unsigned kMaxImageSide = 8192;
constexpr unsigned long long kMaxImagePixels = 4096ULL * 4096ULL;

bool tooBig(unsigned long long w, unsigned long long h) {
    return w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels;
}

// Decoding hands rows over one by one, so a caller can premultiply each while it is in cache.
// begin() is told the size before any row comes and may refuse it.
struct RowSink {
    std::function<bool(int width, int height)> begin;
    std::function<void(int y, const unsigned char* rgba)> row;
};

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Paeth: the left neighbour is a chain through the row, so the lanes of one texel are all the
// parallel work there is; with SSE2 the four lanes of an RGBA texel go together.
template <int B>
void unpaeth(unsigned char* row, const unsigned char* prev, size_t n) {
#if defined(__SSE2__)
    if constexpr (B == 4) {
        const __m128i zero = _mm_setzero_si128();
        __m128i a = zero, c = zero;
        auto load = [&](const unsigned char* p) {
            int32_t v;
            std::memcpy(&v, p, 4);
            return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
        };
        auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        for (size_t i = 0; i < n; i += 4) {
            const __m128i b = load(prev + i);
            const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
            const __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
            const __m128i notB = _mm_cmpgt_epi16(pb, pc);  // c is nearer than b
            const __m128i near = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
            const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i pred = _mm_or_si128(_mm_and_si128(notA, near), _mm_andnot_si128(notA, a));
            a = _mm_and_si128(_mm_add_epi16(load(row + i), pred), _mm_set1_epi16(0xff));
            const int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(a, zero));
            std::memcpy(row + i, &out, 4);
            c = b;
        }
        return;
    }
#endif
    int a[B] = {}, c[B] = {};
    for (size_t i = 0; i < n; i += B) {
        for (int k = 0; k < B; ++k) {
            const int b = prev[i + k];
            const int pa = std::abs(b - c[k]), pb = std::abs(a[k] - c[k]), pc = std::abs(a[k] + b - 2 * c[k]);
            const int pred = (pa <= pb && pa <= pc) ? a[k] : pb <= pc ? b : c[k];
            a[k] = (row[i + k] + pred) & 0xff;
            row[i + k] = (unsigned char)a[k];
            c[k] = b;
        }
    }
}

// Undoes one row's filter in place; prev is the row above, already undone (nullptr on top).
template <int B>
void unfilter(unsigned char filter, unsigned char* row, const unsigned char* prev, size_t n) {
    switch (filter) {
        case 1:
            for (size_t i = B; i < n; ++i) row[i] = (unsigned char)(row[i] + row[i - B]);
            break;
        case 2:
            if (prev)
                for (size_t i = 0; i < n; ++i) row[i] = (unsigned char)(row[i] + prev[i]);
            break;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                unsigned left = i >= B ? row[i - B] : 0, up = prev ? prev[i] : 0;
                row[i] = (unsigned char)(row[i] + ((left + up) >> 1));
            }
            break;
        case 4:
            if (prev)
                unpaeth<B>(row, prev, n);
            else  // with no row above, Paeth is the left neighbour
                for (size_t i = B; i < n; ++i) row[i] = (unsigned char)(row[i] + row[i - B]);
            break;
        default:
            break;
    }
}

enum class Fast { Done, Refused, Other };

// Chunks that change what the simplified libpng reader gives for the same samples (colour space,
// transparency, significant bits): a file with one goes the long way.
bool changesPixels(const unsigned char* type) {
    static const char* const kTypes[] = {"gAMA", "cHRM", "iCCP", "sRGB", "sBIT", "tRNS"};
    for (const char* t : kTypes)
        if (std::memcmp(type, t, 4) == 0) return true;
    return false;
}

// The pictures we make: 8-bit RGB or RGBA, not interlaced, sound chunks and checksums. One whole
// inflate with libdeflate, then the filters undone in place. Anything else (or anything odd)
// answers Other, and libpng reads the file, so every file decodes as libpng decodes it.
Fast decodeOurs(const std::string& bytes, const RowSink& sink) {
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 || std::memcmp(d, kSignature, 8) != 0) return Fast::Other;

    const unsigned char* header = nullptr;
    std::string joined;  // the image data, when it comes in more than one chunk
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    int idatRuns = 0;
    bool inIdat = false, ended = false;
    for (size_t pos = 8; !ended;) {
        if (size - pos < 12) return Fast::Other;
        const uint32_t len = be32(d + pos);
        const unsigned char* type = d + pos + 4;
        if (len > 0x7fffffffu || size - pos - 12 < len) return Fast::Other;
        for (int k = 0; k < 4; ++k)
            if (!((type[k] >= 'A' && type[k] <= 'Z') || (type[k] >= 'a' && type[k] <= 'z')))
                return Fast::Other;
        if (libdeflate_crc32(0, type, size_t(len) + 4) != be32(type + 4 + len)) return Fast::Other;
        const unsigned char* body = type + 4;
        const bool first = pos == 8;
        pos += 12 + size_t(len);
        const bool isIdat = std::memcmp(type, "IDAT", 4) == 0;
        if (isIdat && !inIdat) ++idatRuns;
        inIdat = isIdat;
        if (first != (std::memcmp(type, "IHDR", 4) == 0)) return Fast::Other;
        if (first) {
            if (len != 13) return Fast::Other;
            header = body;
        } else if (isIdat) {
            if (!data) {
                data = body;
                dataSize = len;
            } else {
                if (joined.empty()) joined.assign(reinterpret_cast<const char*>(data), dataSize);
                joined.append(reinterpret_cast<const char*>(body), len);
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (!(type[0] & 0x20) || changesPixels(type)) {
            return Fast::Other;  // a critical chunk (a palette ...) or one that changes colours
        }
    }
    if (!data || idatRuns != 1) return Fast::Other;
    if (!joined.empty()) {
        data = reinterpret_cast<const unsigned char*>(joined.data());
        dataSize = joined.size();
    }

    const uint32_t w = be32(header), h = be32(header + 4);
    const unsigned depth = header[8], colour = header[9];
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu || depth != 8 ||
        (colour != 2 && colour != 6) || header[10] != 0 || header[11] != 0 || header[12] != 0)
        return Fast::Other;
    if (tooBig(w, h)) return Fast::Refused;

    const int bpp = colour == 6 ? 4 : 3;
    const size_t rowBytes = size_t(w) * size_t(bpp), stride = rowBytes + 1;
    std::unique_ptr<unsigned char[]> raw(new unsigned char[stride * h]);
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater || libdeflate_zlib_decompress(inflater.get(), data, dataSize, raw.get(), stride * h,
                                                nullptr) != LIBDEFLATE_SUCCESS)
        return Fast::Other;
    for (uint32_t y = 0; y < h; ++y)
        if (raw[y * stride] > 4) return Fast::Other;

    if (!sink.begin(int(w), int(h))) return Fast::Refused;
    std::unique_ptr<unsigned char[]> rgba(colour == 6 ? nullptr : new unsigned char[size_t(w) * 4]);
    for (uint32_t y = 0; y < h; ++y) {
        unsigned char* row = raw.get() + y * stride + 1;
        const unsigned char* above = y ? row - stride : nullptr;
        if (colour == 6)
            unfilter<4>(row[-1], row, above, rowBytes);
        else
            unfilter<3>(row[-1], row, above, rowBytes);
        if (colour == 6) {
            sink.row(int(y), row);
            continue;
        }
        for (uint32_t x = 0; x < w; ++x) {
            std::memcpy(&rgba[x * 4], row + x * 3, 3);
            rgba[x * 4 + 3] = 255;
        }
        sink.row(int(y), rgba.get());
    }
    return Fast::Done;
}

#ifdef __EMSCRIPTEN__
// The web build carries no libpng: every picture of the game takes the reader above.
bool decodeWithLibpng(const std::string&, const RowSink&) { return false; }
#else
bool decodeWithLibpng(const std::string& bytes, const RowSink& sink) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width == 0 || image.height == 0 || tooBig(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::string out(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    const int w = int(image.width), h = int(image.height);
    if (!sink.begin(w, h)) return false;
    for (int y = 0; y < h; ++y)
        sink.row(y, reinterpret_cast<const unsigned char*>(out.data()) + size_t(y) * w * 4);
    return true;
}
#endif

bool decodeRows(const std::string& bytes, const RowSink& sink) {
    switch (decodeOurs(bytes, sink)) {
        case Fast::Done:
            return true;
        case Fast::Refused:
            return false;
        case Fast::Other:
            break;
    }
    return decodeWithLibpng(bytes, sink);
}

uint32_t load32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// One texel, red and blue side by side in one word: no lane reaches 16 bits, so neither spills.
inline uint32_t premultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    uint32_t rb = (p & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t g = ((p >> 8) & 0xffu) * a + 128u;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    return rb | g << 8 | a << 24;
}

}  // namespace

PictureScan premultiply(const unsigned char* in, unsigned char* out, size_t bytes) {
    PictureScan scan;
    if (bytes < 4) return scan;
    const uint32_t first = premultiplied(load32(in));
    uint32_t alphas = 0xffffffffu, differ = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Four texels at a time, the same rounding in 16-bit lanes.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i alphaBytes = _mm_set1_epi32(int(0xff000000u)), firstTexels = _mm_set1_epi32(int(first));
    __m128i alphasV = _mm_set1_epi32(-1), differV = zero;
    auto times = [&](__m128i c) {  // two texels in 16-bit lanes
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, a), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i q = _mm_packus_epi16(times(_mm_unpacklo_epi8(p, zero)), times(_mm_unpackhi_epi8(p, zero)));
        q = _mm_or_si128(_mm_andnot_si128(alphaBytes, q), _mm_and_si128(alphaBytes, p));
        alphasV = _mm_and_si128(alphasV, p);
        differV = _mm_or_si128(differV, _mm_xor_si128(q, firstTexels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), q);
    }
    alignas(16) uint32_t lanes[4], diffs[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphasV);
    _mm_store_si128(reinterpret_cast<__m128i*>(diffs), differV);
    for (int k = 0; k < 4; ++k) alphas &= lanes[k], differ |= diffs[k];
#endif
    for (; i < bytes; i += 4) {
        const uint32_t p = load32(in + i), q = premultiplied(p);
        alphas &= p;
        differ |= q ^ first;
        store32(out + i, q);
    }
    scan.opaque = (alphas >> 24) == 0xffu;
    scan.uniform = differ == 0;
    return scan;
}

std::string PreparedPicture::withoutBorder() const {
    if (border == 0) return pixels;
    const size_t row = size_t(width) * 4, paddedRow = size_t(paddedWidth()) * 4;
    std::string out(row * size_t(height), '\0');
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * row], &pixels[size_t(y + border) * paddedRow + size_t(border) * 4], row);
    return out;
}

namespace {

// Cuts the border off where the picture lies, row by row from the top: no second buffer.
void dropBorder(PreparedPicture& p) {
    const size_t row = size_t(p.width) * 4, paddedRow = size_t(p.paddedWidth()) * 4, P = size_t(p.border);
    char* px = p.pixels.data();
    for (size_t y = 0; y < size_t(p.height); ++y)
        std::memmove(px + y * row, px + (y + P) * paddedRow + P * 4, row);
    p.pixels.resize(row * size_t(p.height));
    p.border = 0;
}

}  // namespace

PreparedPicture preparePicture(const std::string& png, int border, int borderedSide, int borderedOpaqueSide) {
    PreparedPicture p;
    unsigned char* out = nullptr;
    size_t paddedRow = 0;
    bool firstRow = true;
    uint32_t firstTexel = 0;
    RowSink sink;
    sink.begin = [&](int w, int h) {
        p.width = w;
        p.height = h;
        p.border = w <= borderedSide && h <= borderedSide ? border : 0;
        paddedRow = size_t(p.paddedWidth()) * 4;
        p.pixels.assign(paddedRow * size_t(p.paddedHeight()), '\0');
        out = reinterpret_cast<unsigned char*>(p.pixels.data());
        return true;
    };
    sink.row = [&](int y, const unsigned char* rgba) {
        unsigned char* line = out + size_t(y + p.border) * paddedRow + size_t(p.border) * 4;
        PictureScan s = premultiply(rgba, line, size_t(p.width) * 4);
        if (firstRow) firstTexel = load32(line);
        p.scan.opaque &= s.opaque;
        p.scan.uniform &= s.uniform && load32(line) == firstTexel;
        firstRow = false;
    };
    if (!decodeRows(png, sink)) {
        PreparedPicture bad;
        bad.fault = PreparedPicture::Fault::NotPNG;
        return bad;
    }
    if (p.border && p.scan.opaque && std::max(p.width, p.height) > borderedOpaqueSide) {
        dropBorder(p);
        paddedRow = size_t(p.width) * 4;
        out = reinterpret_cast<unsigned char*>(p.pixels.data());
    }
    // Edge texels copied outwards: linear filtering at the picture's edge then reads what
    // clamping to the edge of a texture of its own would.
    const int P = p.border, w = p.width, h = p.height;
    for (int r = P; r < P + h; ++r) {
        unsigned char* line = out + size_t(r) * paddedRow;
        for (int k = 0; k < P; ++k) {
            std::memcpy(line + k * 4, line + P * 4, 4);
            std::memcpy(line + (P + w + k) * 4, line + (P + w - 1) * 4, 4);
        }
    }
    for (int k = 0; k < P; ++k) {
        std::memcpy(out + size_t(k) * paddedRow, out + size_t(P) * paddedRow, paddedRow);
        std::memcpy(out + size_t(P + h + k) * paddedRow, out + size_t(P + h - 1) * paddedRow, paddedRow);
    }
    if (p.scan.uniform) {
        const unsigned char* c = out + size_t(P) * paddedRow + size_t(P) * 4;
        p.uniformColor = Rgba8{c[0], c[1], c[2], c[3]};
    }
    p.extent = measureExtent(out + size_t(P) * paddedRow + size_t(P) * 4, w, h, paddedRow, p.scan.opaque);
    return p;
}

bool decodePNG(const std::string& bytes, std::string& rgba, int& width, int& height) {
    std::string out;
    int w = 0, h = 0;
    RowSink sink;
    sink.begin = [&](int cw, int ch) {
        w = cw;
        h = ch;
        out.assign(size_t(w) * size_t(h) * 4, '\0');
        return true;
    };
    sink.row = [&](int y, const unsigned char* row) {
        std::memcpy(&out[size_t(y) * w * 4], row, size_t(w) * 4);
    };
    if (!decodeRows(bytes, sink)) return false;
    width = w;
    height = h;
    rgba = std::move(out);
    return true;
}

#ifdef __EMSCRIPTEN__
// Without libpng: one IDAT of unfiltered rows, deflated by libdeflate.
bool writePNG(const std::string& path, const unsigned char* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    const size_t stride = size_t(width) * 4 + 1;
    std::string raw(stride * size_t(height), '\0');
    for (int y = 0; y < height; ++y)
        std::memcpy(&raw[size_t(y) * stride + 1], rgba + size_t(y) * width * 4, size_t(width) * 4);
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> deflater(
        libdeflate_alloc_compressor(6), libdeflate_free_compressor);
    if (!deflater) return false;
    std::string packed(libdeflate_zlib_compress_bound(deflater.get(), raw.size()), '\0');
    size_t n = libdeflate_zlib_compress(deflater.get(), raw.data(), raw.size(), packed.data(), packed.size());
    if (n == 0) return false;
    packed.resize(n);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&out](const char* type, const std::string& data) {
        auto be = [&out](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xff));
        };
        be(uint32_t(data.size()));
        std::string typed = std::string(type, 4) + data;
        out += typed;
        be(libdeflate_crc32(0, typed.data(), typed.size()));
    };
    std::string header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[size_t(i)] = char((uint32_t(width) >> (24 - 8 * i)) & 0xff);
        header[size_t(4 + i)] = char((uint32_t(height) >> (24 - 8 * i)) & 0xff);
    }
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", std::string());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
#else
bool writePNG(const std::string& path, const unsigned char* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Into memory first, then into place through the one safe write: a capture never writes
    // through a link planted where its file goes, and a reader never sees half a picture.
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, rgba, 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    std::string bytes(size, '\0');
    bool ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) return false;
    bytes.resize(size);
    std::string why;
    if (!writeFileReplacing(path, bytes, &why, 0644)) {
        log("twig", "cannot write the picture %s: %s", path.c_str(), why.c_str());
        return false;
    }
    return true;
}
#endif

}  // namespace twig
