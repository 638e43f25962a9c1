/*
 * Walks the chunks of a RIFF/WAVE buffer to find its samples, turns them into mono floats, and
 * builds a file of the same format from 16-bit samples. findLayout does the walking for both
 * checkWav, which keeps only the verdict, and decodeWav, which reads the samples through the
 * layout. readWav goes through loadAsset with kSoundFile, whose check is checkWav, so the chunks
 * are walked once to check and once to decode. A WavLayout points into the caller's bytes and is
 * valid only while they stay unchanged.
 */
#include "engine/audio/WavFile.h"

#include <cstring>
#include <fstream>

namespace sd {

namespace {

// The top byte is widened before its shift because a value from 0x80 up, moved 24 bits, does not
// fit a signed int.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, std::uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}

// Where a WAV's samples are and how they are laid out, every chunk checked against the file's size.
struct WavLayout {
    int channels = 0, rate = 0;
    const unsigned char* data = nullptr;
    std::size_t frames = 0;
};

bool findLayout(const std::vector<unsigned char>& bytes, WavLayout& layout, std::string& why) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    // Chunks: "fmt " before "data"; anything else is skipped.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        // Compared by subtraction, which cannot wrap: the loop condition keeps at + 8 within the
        // buffer, whereas at + 8 + size could overflow a 32-bit size_t.
        if (size > bytes.size() - at - 8) {
            why = "its '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' chunk runs past the end of the file";
            return false;
        }
        const unsigned char* body = chunk + 8;
        // A format chunk under 16 bytes is passed over like an unknown one, so the reads up to
        // body + 15 stay inside it.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const int format = le16(body), bits = le16(body + 14);
            layout.channels = le16(body + 2);
            layout.rate = int(le32(body + 4));
            if (format != 1 || bits != 16 || layout.channels < 1 || layout.channels > 2 || layout.rate < 1000 || layout.rate > 192000) {
                why = "not 16-bit PCM of one or two channels";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                why = "its samples come before their format";
                return false;
            }
            layout.data = body;
            // Counts whole frames only: 10 bytes of stereo give 10 / 4 = 2 frames and the last 2
            // bytes are dropped. The channel count is 1 or 2 here, so the divisor is never zero.
            layout.frames = size / (2 * std::size_t(layout.channels));
            if (layout.frames == 0) {
                why = "it holds no samples";
                return false;
            }
            return true;
        }
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    why = haveFormat ? "it holds no samples" : "it has no format";
    return false;
}

}  // namespace

bool checkWav(const std::vector<unsigned char>& bytes, std::string& why) {
    WavLayout layout;
    return findLayout(bytes, layout, why);
}

void decodeWav(const std::vector<unsigned char>& bytes, PcmClip& out) {
    WavLayout layout;
    std::string why;
    if (!findLayout(bytes, layout, why)) {
        out = {};
        return;
    }
    out.rate = layout.rate;
    out.samples.resize(layout.frames);
    const std::size_t channels = std::size_t(layout.channels);
    for (std::size_t f = 0; f < layout.frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += float(std::int16_t(le16(layout.data + 2 * (f * channels + c))));
        // Scales and averages at once: stereo 16384 and 0 give 16384 / 65536 = 0.25, and -32768 in
        // mono gives exactly -1.
        out.samples[f] = sum / (32768.0f * float(channels));
    }
}

bool readWav(const std::filesystem::path& file, PcmClip& out, std::string& error, const std::string& label) {
    std::vector<unsigned char> bytes;
    if (!loadAsset(file, kSoundFile, bytes, error, label)) return false;
    decodeWav(bytes, out);
    return true;
}

bool writeWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate, int channels) {
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    std::string head = "RIFF";
    // Counts what follows the first 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples.
    put32(head, 36 + dataBytes);
    head += "WAVEfmt ";
    put32(head, 16);
    put16(head, 1);
    put16(head, std::uint16_t(channels));
    put32(head, std::uint32_t(rate));
    put32(head, std::uint32_t(rate * channels * 2));
    put16(head, std::uint16_t(channels * 2));
    put16(head, 16);
    head += "data";
    put32(head, dataBytes);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(head.data(), std::streamsize(head.size()));
    std::string body;
    body.reserve(dataBytes);
    for (std::int16_t s : samples) put16(body, std::uint16_t(s));
    out.write(body.data(), std::streamsize(body.size()));
    return bool(out);
}

}  // namespace sd
