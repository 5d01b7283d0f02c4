#pragma once
// How much of a stretch of 16-bit samples is one tone: the share of its energy at the frequency (Goertzel),
// from the first channel, and whether it is loud enough to be more than the keep-alive's silence.

#include <QtEndian>

#include <cmath>
#include <numbers>

struct TToneShare {
    double Share = 0; // 0 to 1
    double MeanSquare = 0;
    bool IsTone() const { return MeanSquare > 1e6 && Share > 0.5; }
};

inline TToneShare ToneShareOf(
    const char* samples, qsizetype frames, qsizetype frameBytes, double frequency, double rate)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0, energy = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const double x = qFromLittleEndian<qint16>(samples + i * frameBytes);
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += x * x;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2; // |X(f)|^2
    return {energy > 0 ? 2 * power / (double(frames) * energy) : 0, frames > 0 ? energy / double(frames) : 0};
}
