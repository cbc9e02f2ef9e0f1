/*
 * Finds, reads and writes pictures stored as a twelve-byte header followed by one Zstandard frame
 * of RGBA bytes. The size-only query and the full decode pass their first bytes through the same
 * check, so both accept and refuse the same headers. The full decode then sizes its output from
 * the checked dimensions and requires the frame to fill it exactly. Failed reads and writes return
 * false with a message that starts with the file's name, and nothing is kept between calls.
 */
#include "engine/render/PixelFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine::pixels {
namespace {

constexpr char kMagic[4] = {'M', 'W', 'P', 'X'};
// Four bytes of magic, four of width and four of height; the compressed frame starts at this
// offset.
constexpr std::size_t kHeader = 12;

// Built from single bytes, so neither the machine's byte order nor the alignment of p matters: hex
// 80 02 00 00 gives 128 + 2 * 256 = 640.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Checks the header's `got` bytes at `head`.
bool header(const unsigned char* head, std::size_t got, const std::string& file, int& w, int& h,
            std::string& error) {
    // The length is tested first, so a short file is refused before bytes that were never read are
    // compared.
    if (got < kHeader || std::memcmp(head, kMagic, 4) != 0) {
        error = file + ": cannot read image: not a packed picture";
        return false;
    }
    const std::uint32_t uw = le32(head + 4), uh = le32(head + 8);
    // The limit keeps the casts to int exact and bounds the pixels at 16384 * 16384 * 4 bytes (1
    // GiB) before a caller allocates for them.
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) {
        error = file + ": cannot read image: a size of " + std::to_string(uw) + " x " +
                std::to_string(uh);
        return false;
    }
    w = static_cast<int>(uw);
    h = static_cast<int>(uh);
    return true;
}

bool header(std::ifstream& in, const std::string& file, int& w, int& h, std::string& error) {
    unsigned char head[kHeader];
    if (!in) {
        error = file + ": cannot read image: cannot open the file";
        return false;
    }
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return header(head, static_cast<std::size_t>(in.gcount()), file, w, h, error);
}

// A file's time of last change, or false when it cannot be looked at.
bool changedAt(const std::string& file, struct timespec& at) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return false;
    at = st.st_mtim;
    return true;
}

}  // namespace

std::string packedFor(const std::string& pngFile) {
    const std::string ext = ".png";
    // The match is case-sensitive, and a bare ".png" with no name before it is refused too.
    if (pngFile.size() <= ext.size() ||
        pngFile.compare(pngFile.size() - ext.size(), ext.size(), ext) != 0)
        return {};
    return pngFile.substr(0, pngFile.size() - ext.size()) + ".rgba.zst";
}

std::string freshPackedFor(const std::string& pngFile) {
    // Two stats on plain text: a level's first load asks this for each of
    // its pictures, and filesystem paths cost more than the look-up itself.
    std::string packed = packedFor(pngFile);
    if (packed.empty()) return {};
    struct timespec p {}, png {};
    if (!changedAt(packed, p) || !changedAt(pngFile, png)) return {};
    // Whole seconds decide first, nanoseconds only on a tie. Equal times count as fresh: packed at
    // 10 s 500 ns loses to a PNG at 10 s 600 ns, but not to one at 10 s 500 ns.
    if (p.tv_sec < png.tv_sec || (p.tv_sec == png.tv_sec && p.tv_nsec < png.tv_nsec)) return {};
    return packed;
}

bool readSize(const std::string& file, int& width, int& height, std::string& error) {
    // Only the header, with one open and one read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = file + ": cannot read image: cannot open the file";
        return false;
    }
    unsigned char head[kHeader];
    ssize_t got = 0;
    // A signal can interrupt the read before any byte arrives; only that case is tried again.
    do got = ::read(fd, head, sizeof head);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    // A failed read counts as zero bytes, which the header check refuses.
    return header(head, got > 0 ? static_cast<std::size_t>(got) : 0, file, width, height, error);
}

// The width and height are set only on success; rgba is left alone when the header is refused and
// emptied when decompression fails.
bool read(const std::string& file, std::vector<std::uint8_t>& rgba, int& width, int& height,
          std::string& error) {
    std::ifstream in(file, std::ios::binary);
    int w = 0, h = 0;
    if (!header(in, file, w, h, error)) return false;
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    // Also catches a failed seek or tell, which gives -1.
    if (end < static_cast<std::streamoff>(kHeader)) {
        error = file + ": cannot read image: the file is cut short";
        return false;
    }
    std::string frame(static_cast<std::size_t>(end) - kHeader, '\0');
    in.seekg(kHeader);
    in.read(frame.data(), static_cast<std::streamsize>(frame.size()));
    const std::size_t n = static_cast<std::size_t>(w) * h * 4;
    rgba.resize(n);
    const std::size_t got = ZSTD_decompress(rgba.data(), n, frame.data(), frame.size());
    // A frame holding more than n bytes is an error from zstd itself, while one holding fewer
    // decompresses without error and shows only in the count.
    if (ZSTD_isError(got) || got != n) {
        error = file + ": cannot read image: " +
                (ZSTD_isError(got) ? std::string(ZSTD_getErrorName(got)) : "too few pixels");
        rgba.clear();
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool write(const std::string& file, const std::uint8_t* rgba, int width, int height,
           std::string& error) {
    const std::size_t n = static_cast<std::size_t>(width) * height * 4;
    // Room for the worst case, so incompressible pixels still fit; only the first `size` bytes are
    // written out.
    std::string frame(ZSTD_compressBound(n), '\0');
    // Level 12: a little smaller than the PNG, and decoding speed hardly
    // depends on the level.
    const std::size_t size = ZSTD_compress(frame.data(), frame.size(), rgba, n, 12);
    if (ZSTD_isError(size)) {
        error = file + ": cannot pack the picture: " + ZSTD_getErrorName(size);
        return false;
    }
    unsigned char head[kHeader];
    std::memcpy(head, kMagic, 4);
    for (int k = 0; k < 4; ++k) {
        // Lowest byte first, the order le32 reads back.
        head[4 + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (8 * k));
        head[8 + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (8 * k));
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(frame.data(), static_cast<std::streamsize>(size));
    // A failed open also leaves the stream in a failed state, so this test reports a file that
    // could not be created.
    if (!out) {
        error = file + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace engine::pixels
