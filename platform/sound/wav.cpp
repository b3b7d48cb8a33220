// WAV header reading: the format chunk and the size of the data chunk, nothing else.
#include <cstring>
#include <optional>

#include "platform/sound.h"
#include "platform/storage.h"

namespace engine {

namespace {
// Builds the little-endian value byte by byte, whatever the host's byte order or the pointer's
// alignment: 44 AC 00 00 in hex gives 44100. The casts keep the shift by 24 out of signed
// arithmetic.
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Returns false in every case, so a caller can set the reason and leave in one statement; a null
// `error` is allowed.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

bool ReadWavInfo(const std::string& path, WavInfo& out, std::string* error) {
    // The shared reader: a pipe or a folder under a clip's name is refused, not waited on.
    std::string why;
    std::optional<std::string> bytes = Storage::ReadFile(path, &why);
    // Messages are read after a file name, so a reason that starts with "is " is passed on and
    // others become a general phrase.
    if (!bytes) return Fail(error, why.rfind("is ", 0) == 0 ? why : "cannot be opened");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
    const size_t size = bytes->size();
    // Must precede the comparisons below, which read the first 12 bytes.
    if (size < 12) return Fail(error, "is shorter than a WAV header");
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return Fail(error, "is not a RIFF WAVE file");

    bool haveFormat = false;
    // Filled locally and copied out on success, so a failure leaves the caller's `out` untouched.
    WavInfo info;
    size_t at = 12;
    // Chunks until the data chunk; a data chunk before the format chunk is malformed.
    for (int guard = 0; guard < 64 && size - at >= 8; ++guard) {
        // `at` stays at or below `size`, so the unsigned `size - at` in the loop condition cannot
        // wrap; the skip test at the end of the loop keeps this true.
        const unsigned char* head = p + at;
        const std::uint32_t chunk = U32(head + 4);
        at += 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // Two separate limits: the size the chunk declares, and the bytes the file really has
            // left.
            if (chunk < 16) return Fail(error, "has a format chunk of " + std::to_string(chunk) + " bytes");
            if (size - at < 16) return Fail(error, "ends inside its format chunk");
            const unsigned char* fmt = p + at;
            std::uint16_t format = U16(fmt);
            info.channels = U16(fmt + 2);
            // A rate above 1000000 becomes 0 and is refused below, which also keeps large values
            // out of the int. The message still shows the header's own number.
            info.sampleRate = static_cast<int>(U32(fmt + 4) > 1000000 ? 0 : U32(fmt + 4));
            info.bitsPerSample = U16(fmt + 14);
            if (format != 1)
                return Fail(error, "is not uncompressed PCM (format " + std::to_string(format) + ")");
            // Passing this test also makes the two divisors used for the data chunk nonzero.
            if (info.channels < 1 || info.sampleRate < 1 ||
                (info.bitsPerSample != 8 && info.bitsPerSample != 16 && info.bitsPerSample != 24 &&
                 info.bitsPerSample != 32))
                return Fail(error, "has an unusable format (" + std::to_string(info.channels) +
                                       " channels, " + std::to_string(U32(fmt + 4)) + " Hz, " +
                                       std::to_string(info.bitsPerSample) + " bits)");
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "has its data before its format");
            // Stereo at 16 bits takes 2 x 2 = 4 bytes a frame, so 176400 bytes are 44100 frames,
            // or 1 s at 44100 Hz. Bytes short of a whole frame are not counted.
            const std::uint32_t frameBytes =
                static_cast<std::uint32_t>(info.channels) * (info.bitsPerSample / 8);
            info.frames = chunk / frameBytes;
            info.length = static_cast<float>(static_cast<double>(info.frames) / info.sampleRate);
            // The header may promise more than the file holds (a cut download); believe the file.
            if (size - at < chunk)
                return Fail(error,
                            "is cut short: its data chunk promises " + std::to_string(chunk) + " bytes");
            out = info;
            return true;
        }
        // RIFF pads odd chunks to an even length, so a chunk of 5 bytes takes 6. The sum is 64-bit
        // because the largest 32-bit size plus its pad byte would wrap to 0.
        const std::uint64_t skip = static_cast<std::uint64_t>(chunk) + (chunk & 1);
        // A chunk that runs past the end of the file stops the search, and the result is reported
        // as a missing chunk.
        if (skip > size - at) break;
        at += static_cast<size_t>(skip);
    }
    return Fail(error, haveFormat ? "has no data chunk" : "has no format chunk");
}

}  // namespace engine
