/*
 * Measures sound held as float samples: level, clicks, tone strength, pitch and spectral balance,
 * with helpers that convert to and from 16-bit and make test tones. Single tones are measured
 * directly in the time domain, while spectralCentroid and period share the in-place fft below.
 * Empty input gives 0 or an empty result throughout.
 */
#include "tests/support/MixMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace sd::test {

Samples toFloat(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t count) {
    Samples out;
    // Comparing i - from with count, rather than i with from + count, keeps the default count of
    // SIZE_MAX from overflowing.
    for (std::size_t i = from; i < pcm.size() && i - from < count; ++i) out.push_back(float(pcm[i]) / 32768.0f);
    return out;
}

Samples slice(const Samples& s, std::size_t from, std::size_t count) {
    if (from >= s.size()) return {};
    return Samples(s.begin() + long(from), s.begin() + long(std::min(s.size(), from + count)));
}

float rms(const Samples& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

float peak(const Samples& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

float maxStep(const Samples& s) {
    float m = 0;
    for (std::size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}

float toneLevel(const Samples& s, int rate, double hz) {
    if (s.empty()) return 0;
    const double w = 2 * M_PI * hz / rate;
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * double(i));
        im -= s[i] * std::sin(w * double(i));
    }
    // Correlating a sine of amplitude A with itself averages A / 2, hence the factor 2. Combining
    // both parts with hypot makes the result independent of phase.
    return float(2 * std::hypot(re, im) / double(s.size()));
}

double crossingFrequency(const Samples& s, int rate) {
    long first = -1, last = -1, rises = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            // The first crossing only starts the clock. Rises at samples 10, 110 and 210 count as
            // 2 cycles over 200 samples, which is 480 Hz at a rate of 48000.
            if (first < 0) first = long(i);
            else ++rises;
            last = long(i);
        }
    return rises > 0 ? double(rises) * rate / double(last - first) : 0.0;
}

namespace {

// Radix-2 transform in place, unscaled; the length must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the elements in bit-reversed order, j being i with its bits mirrored; i < j makes sure
    // each pair is swapped once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

}  // namespace

double spectralCentroid(const Samples& s, int rate, double maxHz) {
    constexpr std::size_t kN = 8192;
    double weighted = 0, total = 0;
    // Frames overlap by half; a tail too short for a frame is left out, so fewer than 8192 samples
    // give 0.
    for (std::size_t at = 0; at + kN <= s.size(); at += kN / 2) {
        std::vector<std::complex<double>> a(kN);
        // The Hann window fades each frame to zero at its ends, which limits the leakage a hard
        // cut would spread over the spectrum.
        for (std::size_t i = 0; i < kN; ++i) a[i] = s[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kN));
        fft(a);
        // Starts at 1 so that a constant offset does not pull the mean down.
        for (std::size_t b = 1; b < kN / 2 && double(b) * rate / kN <= maxHz; ++b) {
            const double p = std::norm(a[b]);
            weighted += p * double(b) * rate / kN;
            total += p;
        }
    }
    return total > 0 ? weighted / total : 0.0;
}

double period(const Samples& s, int rate, double minSeconds, double maxSeconds) {
    // Padding with zeros to at least twice the length stops the circular correlation from wrapping
    // the end of the sound onto its start.
    std::size_t n = 1;
    while (n < 2 * s.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < s.size(); ++i) a[i] = s[i];
    fft(a);
    for (auto& v : a) v = std::conj(v * std::conj(v));  // the power spectrum (conjugated: a second forward pass inverts)
    fft(a);
    const double zero = a[0].real();
    if (zero <= 0) return 0;
    // A longer lag overlaps fewer samples, so the sum is scaled up to match: at a quarter of the
    // length, by 4/3. Lag 0 gives 1.
    auto r = [&](long lag) { return a[std::size_t(lag)].real() / zero * double(s.size()) / double(s.size() - std::size_t(lag)); };
    // At least 2, so that lag - 1 never reaches the trivial peak at lag 0; at most half the sound,
    // so that enough overlap remains.
    const long lo = std::max(2L, long(minSeconds * rate)), hi = std::min(long(maxSeconds * rate), long(s.size() / 2));
    for (long lag = lo; lag < hi; ++lag)
        if (r(lag) >= 0.5 && r(lag) >= r(lag - 1) && r(lag) >= r(lag + 1)) return double(lag) / rate;
    return 0;
}

Samples sine(double hz, double seconds, int rate, float amplitude) {
    Samples out(std::size_t(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / rate));
    return out;
}

std::vector<std::int16_t> toPcm(const Samples& s) {
    std::vector<std::int16_t> out;
    // Scaling by 32767 keeps +1 within 16 bits, where 32768 would not fit.
    for (float x : s) out.push_back(std::int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)));
    return out;
}

}  // namespace sd::test
