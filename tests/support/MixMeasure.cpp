#include "tests/support/MixMeasure.h"

#include <algorithm>
#include <cmath>

namespace sd::test {

Samples toFloat(const std::vector<std::int16_t>& pcm, std::size_t from, std::size_t count) {
    Samples out;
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
    return float(2 * std::hypot(re, im) / double(s.size()));
}

double crossingFrequency(const Samples& s, int rate) {
    long first = -1, last = -1, rises = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = long(i);
            else ++rises;
            last = long(i);
        }
    return rises > 0 ? double(rises) * rate / double(last - first) : 0.0;
}

double period(const Samples& s, int rate, double minSeconds, double maxSeconds) {
    const long lo = std::max(1L, long(minSeconds * rate)), hi = long(maxSeconds * rate);
    double best = -1;
    long bestLag = 0;
    for (long lag = lo; lag <= hi && lag < long(s.size()) / 2; ++lag) {
        double c = 0, e0 = 0, e1 = 0;
        for (long i = 0; i + lag < long(s.size()); ++i) {
            c += double(s[std::size_t(i)]) * s[std::size_t(i + lag)];
            e0 += double(s[std::size_t(i)]) * s[std::size_t(i)];
            e1 += double(s[std::size_t(i + lag)]) * s[std::size_t(i + lag)];
        }
        const double r = c / std::sqrt(e0 * e1 + 1e-12);
        if (r > best) best = r, bestLag = lag;
    }
    return double(bestLag) / rate;
}

Samples sine(double hz, double seconds, int rate, float amplitude) {
    Samples out(std::size_t(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / rate));
    return out;
}

std::vector<std::int16_t> toPcm(const Samples& s) {
    std::vector<std::int16_t> out;
    for (float x : s) out.push_back(std::int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)));
    return out;
}

}  // namespace sd::test
