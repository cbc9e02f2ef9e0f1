/*
 * Reads and writes PNG files through libpng, giving and taking 8-bit RGBA rows with no padding.
 * Reading goes in a fixed order: signature, header, conversions to RGBA, then pixels; a size query
 * stops after the header. Each group of libpng calls that can jump sits in a small function with
 * its own setjmp, which turns the jump into a false return. The public functions own the buffers
 * and the file, and build the error text from the message the error callback stored.
 */
#include "engine/render/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine::png {
namespace {

// libpng reports errors by longjmp; the functions that call it therefore hold
// nothing that needs a destructor between setjmp and their return, and the
// message travels out through this.
struct Failure {
    // Starts empty, and write() relies on that: still empty after a failure means libpng never
    // reported an error, so its structs could not be created.
    char message[256] = {};
};

// Must not return, since libpng cannot carry on after an error. The message is copied first, cut
// to 255 characters if longer, because the jump abandons the frames below.
void onError(png_structp p, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(p));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    png_longjmp(p, 1);
}

// Given to libpng so that warnings are dropped instead of going to stderr, its default.
void onWarning(png_structp, png_const_charp) {}

// Closes the file on every return path. f is null when the open failed, so callers test it before
// use.
struct File {
    std::FILE* f = nullptr;
    explicit File(const std::string& name, const char* mode) : f(std::fopen(name.c_str(), mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

struct Header {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
};

// Reads the signature and the header, and sets up the conversions to RGBA.
bool begin(png_structp p, png_infop info, std::FILE* f, Header& h) {
    // Set afresh in every such function: a jump buffer is dead once the function that filled it
    // returns, so an earlier one cannot be reused.
    if (setjmp(png_jmpbuf(p))) return false;
    png_init_io(p, f);
    png_read_info(p, info);
    png_get_IHDR(p, info, &h.width, &h.height, &h.depth, &h.colour, nullptr, nullptr, nullptr);
    return true;
}

// These calls only register conversions, chosen by the format stored in the file. A 4-bit grey
// picture, for example, is widened to 8 bits, its grey copied to three channels and an alpha of
// 255 added, making four bytes per pixel.
bool convertToRgba(png_structp p, png_infop info, const Header& h) {
    if (setjmp(png_jmpbuf(p))) return false;
    if (h.colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p);
    if (h.colour == PNG_COLOR_TYPE_GRAY && h.depth < 8) png_set_expand_gray_1_2_4_to_8(p);
    // Transparency kept in a separate chunk becomes a real alpha channel, so the filler below does
    // not replace it with opaque.
    if (png_get_valid(p, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p);
    if (h.depth == 16) png_set_strip_16(p);
    if (h.colour == PNG_COLOR_TYPE_GRAY || h.colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(p);
    png_set_filler(p, 0xff, PNG_FILLER_AFTER);  // only where there is no alpha
    // Has to come before the update below; png_read_image then makes all the passes of an
    // interlaced picture itself.
    png_set_interlace_handling(p);
    // Brings info in line with the conversions, so the row size read() asks for is that of the
    // converted rows.
    png_read_update_info(p, info);
    return true;
}

bool readRows(png_structp p, png_bytepp rows) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_read_image(p, rows);
    // Reads on past the pixels to the end of the PNG, so an error in the closing chunks fails the
    // read as well.
    png_read_end(p, nullptr);
    return true;
}

bool writeRows(png_structp p, png_infop info, std::FILE* f, int w, int h, png_bytepp rows) {
    if (setjmp(png_jmpbuf(p))) return false;
    png_init_io(p, f);
    png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    png_write_image(p, rows);
    png_write_end(p, nullptr);
    return true;
}

// Owns libpng's two read structs. libpng keeps the address of failure_, so the object must stay
// where it was built.
class Reader {
public:
    Reader() {
        p_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure_, onError, onWarning);
        if (p_) info_ = png_create_info_struct(p_);
    }
    // Also right after a partial construction: libpng accepts null pointers here.
    ~Reader() { png_destroy_read_struct(&p_, &info_, nullptr); }
    bool ok() const { return p_ && info_; }
    png_structp p_ = nullptr;
    png_infop info_ = nullptr;
    Failure failure_;
};

bool isPng(std::FILE* f) {
    unsigned char sig[8];
    if (std::fread(sig, 1, sizeof sig, f) != sizeof sig) return false;
    if (png_sig_cmp(sig, 0, sizeof sig) != 0) return false;
    return true;
}

// The steps shared by both readers. On success the file stands just after the header chunks, ready
// for the conversions.
bool open(const std::string& file, File& f, Reader& r, Header& h, std::string& error) {
    if (!f.f) {
        error = file + ": cannot read image: cannot open the file";
        return false;
    }
    if (!isPng(f.f)) {
        error = file + ": cannot read image: not a PNG file";
        return false;
    }
    if (!r.ok()) {
        error = file + ": cannot read image: out of memory";
        return false;
    }
    // isPng has already consumed the eight signature bytes, so libpng must be told not to expect
    // them again.
    png_set_sig_bytes(r.p_, 8);
    if (!begin(r.p_, r.info_, f.f, h)) {
        error = file + ": cannot read image: " + r.failure_.message;
        return false;
    }
    return true;
}

}  // namespace

bool readSize(const std::string& file, int& width, int& height, std::string& error) {
    File f(file, "rb");
    Reader r;
    Header h;
    if (!open(file, f, r, h, error)) return false;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return true;
}

bool read(const std::string& file, std::vector<std::uint8_t>& rgba, int& width, int& height,
          std::string& error) {
    File f(file, "rb");
    Reader r;
    Header h;
    if (!open(file, f, r, h, error)) return false;
    if (!convertToRgba(r.p_, r.info_, h)) {
        error = file + ": cannot read image: " + r.failure_.message;
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(h.width) * 4;
    // libpng writes whole rows through bare pointers, so a row longer than the stride would run
    // into the next one or past the buffer's end.
    if (png_get_rowbytes(r.p_, r.info_) != stride) {
        error = file + ": cannot read image: unexpected row layout";
        return false;
    }
    rgba.resize(stride * h.height);
    std::vector<png_bytep> rows(h.height);
    // Points each row into the one buffer: at width 3 the stride is 12, and row 2 starts at byte
    // 24.
    for (png_uint_32 y = 0; y < h.height; ++y) rows[y] = rgba.data() + y * stride;
    // Both vectors belong to this function, not to readRows, so a jump inside libpng skips no
    // destructor.
    if (!readRows(r.p_, rows.data())) {
        error = file + ": cannot read image: " + r.failure_.message;
        rgba.clear();
        return false;
    }
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    return true;
}

bool write(const std::string& file, const std::uint8_t* rgba, int width, int height,
           std::string& error) {
    File f(file, "wb");
    if (!f.f) {
        error = file + ": cannot write the file";
        return false;
    }
    Failure failure;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, onWarning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // The cast only satisfies libpng's parameter type; the rows are handed over for writing out,
    // not for change.
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4);
    bool ok = info && writeRows(p, info, f.f, width, height, rows.data());
    // Runs whether or not the write worked, and copes with structs that were never created.
    png_destroy_write_struct(&p, &info);
    if (!ok) {
        error = file + ": cannot write PNG: " + (failure.message[0] ? failure.message : "out of memory");
        return false;
    }
    // stdio may still hold the last bytes, so a full disk can first show here; the close in File's
    // destructor reports nothing.
    if (std::fflush(f.f) != 0) {
        error = file + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace engine::png
