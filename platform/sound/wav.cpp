// WAV header reading: the format chunk and the size of the data chunk, nothing else.
#include <cstring>
#include <fstream>

#include "platform/sound.h"

namespace engine {

namespace {
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

bool ReadWavInfo(const std::string& path, WavInfo& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot be opened");
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12)) return Fail(error, "is shorter than a WAV header");
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return Fail(error, "is not a RIFF WAVE file");

    bool haveFormat = false;
    WavInfo info;
    // Chunks until the data chunk; a data chunk before the format chunk is malformed.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) break;
        std::uint32_t size = U32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "has a format chunk of " + std::to_string(size) + " bytes");
            unsigned char fmt[16];
            if (!in.read(reinterpret_cast<char*>(fmt), 16))
                return Fail(error, "ends inside its format chunk");
            std::uint16_t format = U16(fmt);
            info.channels = U16(fmt + 2);
            info.sampleRate = static_cast<int>(U32(fmt + 4));
            info.bitsPerSample = U16(fmt + 14);
            if (format != 1)
                return Fail(error, "is not uncompressed PCM (format " + std::to_string(format) + ")");
            if (info.channels < 1 || info.sampleRate < 1 ||
                (info.bitsPerSample != 8 && info.bitsPerSample != 16 && info.bitsPerSample != 24 &&
                 info.bitsPerSample != 32))
                return Fail(error, "has an unusable format (" + std::to_string(info.channels) +
                                       " channels, " + std::to_string(info.sampleRate) + " Hz, " +
                                       std::to_string(info.bitsPerSample) + " bits)");
            haveFormat = true;
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "has its data before its format");
            const std::uint32_t frameBytes =
                static_cast<std::uint32_t>(info.channels) * (info.bitsPerSample / 8);
            info.frames = size / frameBytes;
            info.length = static_cast<float>(static_cast<double>(info.frames) / info.sampleRate);
            // The header may promise more than the file holds (a cut download); believe the file.
            std::streampos here = in.tellg();
            in.seekg(0, std::ios::end);
            std::streampos end = in.tellg();
            if (end - here < static_cast<std::streamoff>(size))
                return Fail(error,
                            "is cut short: its data chunk promises " + std::to_string(size) + " bytes");
            out = info;
            return true;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        if (!in) break;
    }
    return Fail(error, haveFormat ? "has no data chunk" : "has no format chunk");
}

}  // namespace engine
