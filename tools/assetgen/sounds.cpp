#include "sounds.h"

#include "level/noise.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = soundSampleRate;

using Samples = std::vector<float>;

std::size_t sampleCount(double seconds) {
    return static_cast<std::size_t>(seconds * rate + 0.5);
}

// Second-order filters after the audio EQ cookbook; double state so long rumbles stay exact.
class Biquad {
public:
    static Biquad lowPass(double frequency, double q) { return make(frequency, q, 0); }
    static Biquad highPass(double frequency, double q) { return make(frequency, q, 1); }
    static Biquad bandPass(double frequency, double q) { return make(frequency, q, 2); }

    // These coefficients carrying on from another filter's state: a sweep without a jump.
    Biquad withStateOf(const Biquad& other) const {
        Biquad f = *this;
        f.x1 = other.x1;
        f.x2 = other.x2;
        f.y1 = other.y1;
        f.y2 = other.y2;
        return f;
    }

    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    static Biquad make(double frequency, double q, int kind) {
        const double w = 2.0 * pi * frequency / rate;
        const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        Biquad f;
        if (kind == 0) {
            f.b0 = f.b2 = (1.0 - c) / 2.0;
            f.b1 = 1.0 - c;
        } else if (kind == 1) {
            f.b0 = f.b2 = (1.0 + c) / 2.0;
            f.b1 = -(1.0 + c);
        } else {
            f.b0 = alpha;
            f.b1 = 0.0;
            f.b2 = -alpha;
        }
        const double a0 = 1.0 + alpha;
        f.b0 /= a0;
        f.b1 /= a0;
        f.b2 /= a0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A value that wanders smoothly between random targets: flicker, gusts, wobble.
class Wander {
public:
    Wander(Sequence& random, double changesPerSecond) : random(random), step(changesPerSecond / rate) {}
    double operator()() {
        phase += step;
        if (phase >= 1.0) {
            phase -= 1.0;
            from = to;
            to = random.next();
        }
        const double s = phase * phase * (3.0 - 2.0 * phase);
        return from + (to - from) * s;
    }

private:
    Sequence& random;
    double step;
    double phase = 0.0;
    double from = 0.5, to = 0.5;
};

double white(Sequence& random) {
    return random.range(-1.0f, 1.0f);
}

// A decaying sine that may glide in pitch: the mode of a struck body.
void addMode(Samples& out, double start, double frequency, double amplitude, double decay,
             double endFrequency = 0.0, double attack = 0.002) {
    if (endFrequency <= 0.0)
        endFrequency = frequency;
    // A mode above what the rate can carry would fold back as a stray low tone.
    if (std::max(frequency, endFrequency) >= 0.45 * rate)
        return;
    const std::size_t first = sampleCount(start);
    const std::size_t length = std::min(out.size() - std::min(out.size(), first), sampleCount(decay * 8.0));
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double glide = std::exp(-t / (decay * 1.5));
        const double f = endFrequency + (frequency - endFrequency) * glide;
        phase += 2.0 * pi * f / rate;
        const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay);
        out[first + i] += static_cast<float>(amplitude * envelope * std::sin(phase));
    }
}

// The partials of a struck body, given as ratios to the lowest, each with its level and decay.
struct Partial {
    double ratio, level, decay;
};

template <std::size_t N>
void addStrike(Samples& out, double start, double base, const Partial (&partials)[N], double amplitude) {
    for (const Partial& p : partials)
        addMode(out, start, base * p.ratio, amplitude * p.level, p.decay, 0.0, 0.0005);
}

// A burst of filtered noise with a quick attack and exponential decay: grit, debris, crackle.
void addBurst(Samples& out, Sequence& random, double start, Biquad filter, double amplitude, double decay,
              double attack = 0.001) {
    const std::size_t first = sampleCount(start);
    const std::size_t length = std::min(out.size() - std::min(out.size(), first), sampleCount(decay * 7.0));
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay);
        out[first + i] += static_cast<float>(amplitude * envelope * filter(white(random)));
    }
}

// Low rumble: noise through a steep low pass, the rocks' deep modes swaying underneath.
void addRumble(Samples& out, Sequence& random, double cutoff, double amplitude,
               double (*envelope)(double t, double length)) {
    Biquad low1 = Biquad::lowPass(cutoff, 0.7), low2 = Biquad::lowPass(cutoff, 0.7);
    Wander sway(random, 3.0);
    const double length = static_cast<double>(out.size()) / rate;
    double p1 = 0.0, p2 = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        p1 += 2.0 * pi * 33.0 / rate;
        p2 += 2.0 * pi * 47.0 / rate;
        const double s = sway();
        const double tone = 0.35 * std::sin(p1) * s + 0.25 * std::sin(p2) * (1.0 - s);
        const double noise = 6.0 * low2(low1(white(random)));
        out[i] += static_cast<float>(amplitude * envelope(t, length) * (noise + tone));
    }
}

// Falling stones: short bright knocks spread over [from, to).
void addDebris(Samples& out, Sequence& random, int count, double from, double to, double loudest) {
    for (int i = 0; i < count; ++i) {
        const double at = random.range(static_cast<float>(from), static_cast<float>(to));
        const double centre = random.range(500.0f, 3200.0f);
        addBurst(out, random, at, Biquad::bandPass(centre, 2.5), loudest * random.range(0.2f, 1.0f),
                 random.range(0.008f, 0.04f));
    }
}

// Removes the slow drift a low pass of noise leaves behind.
void blockDc(Samples& samples) {
    Biquad high = Biquad::highPass(18.0, 0.7);
    for (float& s : samples)
        s = static_cast<float>(high(s));
}

void normalise(Samples& samples, double peak) {
    double loudest = 0.0;
    for (float s : samples)
        loudest = std::max(loudest, static_cast<double>(std::fabs(s)));
    if (loudest > 0.0)
        for (float& s : samples)
            s = static_cast<float>(s * (peak / loudest));
}

// One-shots fade in over a few samples and out at the end, so they neither start nor stop with a click.
void finishOneShot(Samples& samples, double peak) {
    blockDc(samples);
    const std::size_t in = std::min(samples.size(), sampleCount(0.002));
    const std::size_t out = std::min(samples.size(), sampleCount(0.02));
    for (std::size_t i = 0; i < in; ++i)
        samples[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i)
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    normalise(samples, peak);
}

// A loop is made a little longer than it plays; the extra tail is cross-faded over its start, so the
// last sample runs straight on into the first.
void finishLoop(Samples& samples, double seconds, double peak) {
    blockDc(samples);
    const std::size_t length = sampleCount(seconds);
    const std::size_t blend = samples.size() - length;
    for (std::size_t i = 0; i < blend; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(blend);
        samples[i] = static_cast<float>(samples[i] * t + samples[length + i] * (1.0 - t));
    }
    samples.resize(length);
    double mean = 0.0;
    for (float s : samples)
        mean += s;
    mean /= static_cast<double>(length);
    for (float& s : samples)
        s = static_cast<float>(s - mean);
    normalise(samples, peak);
}

Samples loopBuffer(double seconds) {
    return Samples(sampleCount(seconds + 0.5), 0.0f);
}

Samples torchCrackle(Sequence& random) {
    const double seconds = 4.0;
    Samples out = loopBuffer(seconds);
    Biquad roar = Biquad::lowPass(260.0, 0.7), breath = Biquad::bandPass(700.0, 0.8);
    Wander flicker(random, 6.0);
    for (float& s : out) {
        const double f = flicker();
        s += static_cast<float>(0.35 * roar(white(random)) * (0.6 + 0.4 * f) +
                                0.08 * breath(white(random)) * f);
    }
    const double length = static_cast<double>(out.size()) / rate;
    for (double t = 0.0; t < length; t += random.range(0.02f, 0.16f)) {
        const bool pop = random.next() < 0.2f;
        const double centre = pop ? random.range(400.0f, 900.0f) : random.range(1800.0f, 5000.0f);
        addBurst(out, random, t, Biquad::bandPass(centre, pop ? 2.0 : 1.2),
                 random.range(0.2f, pop ? 1.0f : 0.6f), pop ? 0.012 : random.range(0.002f, 0.006f), 0.0003);
    }
    finishLoop(out, seconds, 0.8);
    return out;
}

Samples lanternHiss(Sequence& random) {
    const double seconds = 3.0;
    Samples out = loopBuffer(seconds);
    Biquad hiss = Biquad::highPass(3500.0, 0.7), body = Biquad::bandPass(1200.0, 1.5);
    Wander flutter(random, 9.0);
    for (float& s : out) {
        const double f = flutter();
        s = static_cast<float>(hiss(white(random)) * (0.8 + 0.2 * f) + 0.3 * body(white(random)) * f);
    }
    finishLoop(out, seconds, 0.35);
    return out;
}

Samples titleAmbience(Sequence& random) {
    const double seconds = 8.0;
    Samples out = loopBuffer(seconds);
    Biquad deep1 = Biquad::lowPass(70.0, 0.7), deep2 = Biquad::lowPass(70.0, 0.7);
    Wander gust(random, 0.6), pitch(random, 0.4);
    Biquad wind = Biquad::bandPass(380.0, 4.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The wind's howl drifts in pitch; the filter is recomputed now and then, which is cheap and
        // smooth enough at this rate.
        const double p = pitch();
        if (i % 64 == 0) {
            wind = Biquad::bandPass(280.0 + 260.0 * p, 4.0).withStateOf(wind);
        }
        const double g = gust();
        out[i] += static_cast<float>(3.0 * deep2(deep1(white(random))) + 0.5 * wind(white(random)) * g * g);
    }
    // Drips: a bright plink gliding up, then its echoes from the cave walls.
    const double length = static_cast<double>(out.size()) / rate;
    for (double t = 0.4; t < length - 0.6; t += random.range(0.9f, 2.2f)) {
        const double f = random.range(1700.0f, 2600.0f), level = random.range(0.25f, 0.5f);
        const double echoes[][2] = {{0.0, 1.0}, {0.19, 0.3}, {0.41, 0.12}};
        for (const auto& echo : echoes)
            addMode(out, t + echo[0], f, level * echo[1], 0.05, f * 1.6, 0.001);
    }
    finishLoop(out, seconds, 0.6);
    return out;
}

double tremorEnvelope(double t, double length) {
    const double attack = std::min(1.0, t / 0.12);
    const double fall = t < 1.6 ? 1.0 : std::exp(-(t - 1.6) / ((length - 1.6) / 4.0));
    return attack * fall;
}

Samples tremor(Sequence& random) {
    Samples out(sampleCount(3.5), 0.0f);
    addRumble(out, random, 90.0, 1.0, tremorEnvelope);
    addDebris(out, random, 45, 0.25, 3.0, 0.12);
    finishOneShot(out, 0.95);
    return out;
}

Samples footstep(Sequence& random) {
    Samples out(sampleCount(0.22), 0.0f);
    // The heel on rock: a short low thud, then the grit under the sole.
    addBurst(out, random, 0.0, Biquad::lowPass(random.range(150.0f, 220.0f), 0.9), 1.0,
             random.range(0.025f, 0.04f), 0.003);
    addMode(out, 0.0, random.range(70.0f, 95.0f), 0.5, 0.035, 55.0, 0.003);
    for (int i = 0; i < 10; ++i)
        addBurst(out, random, random.range(0.005f, 0.09f),
                 Biquad::bandPass(random.range(2200.0f, 4200.0f), 1.5), random.range(0.05f, 0.25f),
                 random.range(0.003f, 0.01f));
    finishOneShot(out, 0.7);
    return out;
}

Samples jump(Sequence& random) {
    Samples out(sampleCount(0.32), 0.0f);
    addBurst(out, random, 0.0, Biquad::lowPass(180.0, 0.9), 0.6, 0.03, 0.003);
    for (int i = 0; i < 8; ++i)
        addBurst(out, random, random.range(0.0f, 0.06f),
                 Biquad::bandPass(random.range(2500.0f, 4500.0f), 1.5), random.range(0.1f, 0.3f),
                 random.range(0.003f, 0.01f));
    // The breath of the push-off: a whoosh of noise rising in pitch.
    Biquad whoosh = Biquad::bandPass(600.0, 1.5);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % 64 == 0)
            whoosh = Biquad::bandPass(600.0 + 3000.0 * t, 1.5).withStateOf(whoosh);
        const double envelope = std::sin(pi * std::min(1.0, t / 0.28));
        out[i] += static_cast<float>(0.25 * envelope * whoosh(white(random)));
    }
    finishOneShot(out, 0.5);
    return out;
}

Samples landing(Sequence& random) {
    Samples out(sampleCount(0.4), 0.0f);
    addBurst(out, random, 0.0, Biquad::lowPass(140.0, 0.9), 1.0, 0.07, 0.003);
    addMode(out, 0.0, 85.0, 0.6, 0.06, 50.0, 0.003);
    for (int i = 0; i < 16; ++i)
        addBurst(out, random, random.range(0.0f, 0.15f),
                 Biquad::bandPass(random.range(1500.0f, 4500.0f), 1.5), random.range(0.05f, 0.3f),
                 random.range(0.003f, 0.012f));
    finishOneShot(out, 0.85);
    return out;
}

// A free metal bar: its modes sit at inharmonic ratios and the high ones die first.
const Partial metalBar[] = {{1.0, 1.0, 0.9}, {2.756, 0.6, 0.5}, {5.404, 0.35, 0.25}, {8.933, 0.2, 0.12}};

Samples keyChime(Sequence& random) {
    Samples out(sampleCount(1.7), 0.0f);
    addBurst(out, random, 0.0, Biquad::highPass(5000.0, 0.7), 0.3, 0.002);
    addStrike(out, 0.0, 1250.0, metalBar, 0.6);
    addStrike(out, 0.09, 1875.0, metalBar, 0.45);
    finishOneShot(out, 0.8);
    return out;
}

// A key lying in the dark: soft high strikes of the same metal, a few a loop, never quite in step.
Samples keyGlint(Sequence& random) {
    const double seconds = 3.0;
    Samples out = loopBuffer(seconds);
    addStrike(out, 0.05, 2500.0, metalBar, 0.5);
    addStrike(out, random.range(1.1f, 1.3f), 3125.0, metalBar, 0.35);
    addStrike(out, random.range(2.0f, 2.2f), 2812.5, metalBar, 0.25);
    finishLoop(out, seconds, 0.5);
    return out;
}

Samples doorUnlock(Sequence& random) {
    Samples out(sampleCount(0.95), 0.0f);
    // The key scrapes in, two wards click over, the bolt slides back with a clunk.
    for (int i = 0; i < 12; ++i)
        addBurst(out, random, random.range(0.0f, 0.15f), Biquad::bandPass(3200.0, 2.0), 0.08, 0.01);
    const Partial ward[] = {{1.0, 1.0, 0.03}, {2.3, 0.6, 0.02}, {3.9, 0.4, 0.012}};
    addStrike(out, 0.25, 2100.0, ward, 0.5);
    addStrike(out, 0.42, 1950.0, ward, 0.5);
    const Partial bolt[] = {{1.0, 1.0, 0.15}, {2.1, 0.5, 0.08}, {3.7, 0.3, 0.05}};
    addStrike(out, 0.62, 420.0, bolt, 0.6);
    addBurst(out, random, 0.62, Biquad::lowPass(300.0, 0.9), 0.8, 0.04, 0.002);
    finishOneShot(out, 0.85);
    return out;
}

Samples doorCreak(Sequence& random) {
    Samples out(sampleCount(2.9), 0.0f);
    // Stick and slip of the hinge: a jittery train of impulses ringing the door's wooden modes.
    Samples impulses(out.size(), 0.0f);
    Wander rateWander(random, 2.5);
    const double creakEnd = 2.3;
    double next = 0.1;
    for (std::size_t i = 0; i < impulses.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double r = rateWander();
        if (t >= next && t < creakEnd) {
            const double swell = std::sin(pi * (t - 0.1) / (creakEnd - 0.1));
            impulses[i] = static_cast<float>(swell * random.range(0.6f, 1.0f));
            next = t + 1.0 / (35.0 + 55.0 * r) * random.range(0.85f, 1.15f);
        }
    }
    const double modes[][2] = {{190.0, 10.0}, {420.0, 12.0}, {760.0, 12.0}, {1350.0, 10.0}};
    for (const auto& mode : modes) {
        Biquad wood = Biquad::bandPass(mode[0], mode[1]);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += static_cast<float>(wood(impulses[i]) * 3.0);
    }
    // The heavy door swings against its stop.
    addMode(out, creakEnd, 55.0, 1.5, 0.25, 45.0, 0.004);
    addBurst(out, random, creakEnd, Biquad::lowPass(250.0, 0.9), 1.2, 0.08, 0.003);
    finishOneShot(out, 0.9);
    return out;
}

// Thick wood: few low modes, damped fast.
const Partial woodPanel[] = {{1.0, 1.0, 0.08}, {2.36, 0.5, 0.05}, {4.36, 0.3, 0.03}};

Samples doorKnock(Sequence& random) {
    Samples out(sampleCount(0.6), 0.0f);
    for (double at : {0.0, 0.22}) {
        addStrike(out, at, 140.0, woodPanel, 0.8);
        addBurst(out, random, at, Biquad::lowPass(800.0, 0.7), 0.6, 0.005);
    }
    finishOneShot(out, 0.8);
    return out;
}

Samples heartbeat(Sequence& random) {
    Samples out(sampleCount(0.7), 0.0f);
    // Lub, then dub: low thumps falling in pitch, with an overtone so small speakers carry them.
    addMode(out, 0.0, 62.0, 1.0, 0.09, 42.0, 0.006);
    addMode(out, 0.0, 124.0, 0.35, 0.05, 84.0, 0.006);
    addMode(out, 0.28, 72.0, 0.75, 0.07, 50.0, 0.006);
    addMode(out, 0.28, 144.0, 0.25, 0.04, 100.0, 0.006);
    addBurst(out, random, 0.0, Biquad::lowPass(200.0, 0.7), 0.3, 0.03, 0.004);
    finishOneShot(out, 0.9);
    return out;
}

Samples wonSting(Sequence&) {
    Samples out(sampleCount(2.0), 0.0f);
    // C, E, G, C rising: a bright chord that opens up as the door does.
    const double notes[] = {523.25, 659.26, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.15 * i;
        addMode(out, at, notes[i], 0.5, 0.9, 0.0, 0.008);
        addMode(out, at, notes[i] * 2.0, 0.2, 0.5, 0.0, 0.008);
        addMode(out, at, notes[i] * 3.0, 0.08, 0.3, 0.0, 0.008);
    }
    finishOneShot(out, 0.7);
    return out;
}

double collapseEnvelope(double t, double length) {
    const double attack = std::min(1.0, t / 0.08);
    const double end = length - 0.6; // then silence
    const double fall = t < 1.8 ? 1.0 : std::max(0.0, 1.0 - (t - 1.8) / (end - 1.8));
    return attack * fall * fall;
}

Samples lostCollapse(Sequence& random) {
    Samples out(sampleCount(4.5), 0.0f);
    addRumble(out, random, 110.0, 1.0, collapseEnvelope);
    addDebris(out, random, 90, 0.05, 3.2, 0.25);
    // The big blocks come down.
    for (double at : {0.15, 0.8, 1.5, 2.1}) {
        addMode(out, at, random.range(50.0f, 75.0f), 1.2, 0.2, 35.0, 0.003);
        addBurst(out, random, at, Biquad::lowPass(400.0, 0.8), 1.0, 0.07, 0.002);
    }
    finishOneShot(out, 0.95);
    return out;
}

Samples click(Sequence& random) {
    Samples out(sampleCount(0.07), 0.0f);
    addBurst(out, random, 0.0, Biquad::highPass(2000.0, 0.7), 0.6, 0.003, 0.0003);
    addMode(out, 0.0, 1800.0, 0.5, 0.012, 0.0, 0.0005);
    finishOneShot(out, 0.5);
    return out;
}

} // namespace

std::vector<float> makeSound(Sound sound, std::uint32_t seed) {
    // Each sound draws from its own sequence, so changing one leaves the others' bytes alone.
    Sequence random(mixBits(seed ^ (0x9e3779b9U * (static_cast<std::uint32_t>(sound) + 1U))));
    switch (sound) {
    case Sound::TorchCrackle:
        return torchCrackle(random);
    case Sound::LanternHiss:
        return lanternHiss(random);
    case Sound::TitleAmbience:
        return titleAmbience(random);
    case Sound::Tremor:
        return tremor(random);
    case Sound::Step1:
    case Sound::Step2:
    case Sound::Step3:
    case Sound::Step4:
        return footstep(random);
    case Sound::Jump:
        return jump(random);
    case Sound::Land:
        return landing(random);
    case Sound::KeyChime:
        return keyChime(random);
    case Sound::DoorUnlock:
        return doorUnlock(random);
    case Sound::DoorCreak:
        return doorCreak(random);
    case Sound::DoorKnock:
        return doorKnock(random);
    case Sound::Heartbeat:
        return heartbeat(random);
    case Sound::WonSting:
        return wonSting(random);
    case Sound::LostCollapse:
        return lostCollapse(random);
    case Sound::Click:
        return click(random);
    case Sound::KeyGlint:
        return keyGlint(random);
    case Sound::Count:
        break;
    }
    return {};
}

bool writeSound(const std::vector<float>& samples, const std::string& path, std::string& error) {
    // Rounded here rather than by the library, so the bytes depend on our arithmetic alone.
    std::vector<short> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));

    SF_INFO info{};
    info.samplerate = soundSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        error = "Could not write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    const int closed = sf_close(file);
    if (written != static_cast<sf_count_t>(pcm.size()) || closed != 0) {
        error = "Could not write " + path;
        return false;
    }
    return true;
}
