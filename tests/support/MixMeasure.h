#pragma once
// Measures of a recorded mix, for tests that listen: levels, a tone's strength, the pitch of a
// periodic sound, and the largest jump between samples (a click).
#include <cstdint>
#include <vector>

namespace sd::test {

using Samples = std::vector<float>;  // mono, -1..1

Samples toFloat(const std::vector<std::int16_t>& pcm, std::size_t from = 0, std::size_t count = SIZE_MAX);
Samples slice(const Samples& s, std::size_t from, std::size_t count);

float rms(const Samples& s);
float peak(const Samples& s);
float maxStep(const Samples& s);  // the largest change from one sample to the next
// Amplitude of the sine of `hz` in the signal (a Goertzel filter over the whole slice): 0.5 for a
// sine of amplitude 0.5 at that frequency, about 0 for one far from it.
float toneLevel(const Samples& s, int rate, double hz);
// Frequency of a plain tone from its rising zero crossings.
double crossingFrequency(const Samples& s, int rate);
// The period of a periodic sound, in seconds, for a rich sound such as an engine's where crossings
// mislead: the shortest lag from `minSeconds` to `maxSeconds` at which the sound repeats closely
// (a peak of its normalised autocorrelation of at least 0.5). An engine that fires unevenly repeats
// most closely over its whole pattern, but nearly as closely at each firing: the firing is its pitch.
// 0 when nothing repeats.
double period(const Samples& s, int rate, double minSeconds, double maxSeconds);

// Where the sound's energy sits: the power-weighted mean frequency of its spectrum up to `maxHz`
// (over 8192-sample frames). Lower is deeper.
double spectralCentroid(const Samples& s, int rate, double maxHz);

// A sine of `hz` and `amplitude`, `seconds` long (a seamless loop when it holds whole cycles).
Samples sine(double hz, double seconds, int rate, float amplitude);
std::vector<std::int16_t> toPcm(const Samples& s);

}  // namespace sd::test
