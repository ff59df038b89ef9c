// Writes the game's sound effects as 16-bit mono WAV files: short synthesised clips, the
// same bytes at every build with this toolchain (the noise is our own LCG; no FMA
// contraction in standard C++ mode).
//   generate_sounds OUTPUT_FOLDER
// The committed content/audio/*.wav are this program's output; a test regenerates them and
// compares, so the two never drift apart.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = std::numbers::pi;

struct Noise {
  uint32_t state = 0x1234567u;
  double Next() {  // -1..1
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// A clip of `seconds`: fn(t, i) gives the sample at time t (-1..1 before the limiter).
std::vector<double> Render(double seconds, const std::function<double(double, int)>& fn) {
  std::vector<double> out(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = fn(static_cast<double>(i) / kRate, static_cast<int>(i));
  return out;
}

double Env(double t, double attack, double decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Phase-accumulating oscillator whose frequency may change each sample.
struct Osc {
  double phase = 0;
  double Sine(double hz) {
    phase += hz / kRate;
    return std::sin(2 * kPi * phase);
  }
  double Square(double hz) { return Sine(hz) >= 0 ? 1.0 : -1.0; }
  double Triangle(double hz) {
    phase += hz / kRate;
    double f = phase - std::floor(phase);
    return 4 * std::abs(f - 0.5) - 1;
  }
  double Saw(double hz) {
    phase += hz / kRate;
    return 2 * (phase - std::floor(phase)) - 1;
  }
};

// One-pole low-pass.
struct LowPass {
  double y = 0;
  double operator()(double x, double cutoffHz) {
    double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
    y += a * (x - y);
    return y;
  }
};

bool WriteWav(const std::string& path, const std::vector<double>& samples, double gain) {
  double peak = 1e-9;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Ten milliseconds of fade at the end so no clip ends in a click.
    double tail = std::min(1.0, static_cast<double>(samples.size() - i) / (0.01 * kRate));
    pcm[i] = static_cast<int16_t>(std::lround(samples[i] / peak * gain * tail * 32767));
  }
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_sounds OUTPUT_FOLDER\n");
    return 1;
  }
  const std::string dir = argv[1];
  struct Clip {
    const char* name;
    double gain;
    std::vector<double> samples;
  };
  std::vector<Clip> clips;

  {  // hit: a thump that drops in pitch under a crack of noise
    Osc o;
    Noise n;
    LowPass lp;
    clips.push_back({"hit", 0.9, Render(0.18, [&](double t, int) {
                       double thump = o.Sine(150 * std::exp(-t * 18) + 55) * Env(t, 0.002, 0.07);
                       double crack = lp(n.Next(), 3500) * Env(t, 0.001, 0.025);
                       return thump + 0.8 * crack;
                     })});
  }
  {  // break: wood splitting, a dull knock and a crack, then the pieces clattering down
    const double debris[] = {0.07, 0.12, 0.16, 0.21, 0.27};  // onset of each falling piece, s
    Osc knock, wood;
    Noise n;
    LowPass lp, hp;
    clips.push_back({"break", 0.9, Render(0.38, [&](double t, int) {
                       double body = knock.Sine(120 * std::exp(-t * 10) + 70) * Env(t, 0.002, 0.06);
                       double raw = n.Next();
                       double bright = raw - hp(raw, 900);  // noise above ~900 Hz: the splinters
                       double crack = lp(bright, 5000) * Env(t, 0.001, 0.03);
                       double clatter = 0;
                       for (size_t k = 0; k < std::size(debris); ++k)
                         if (t >= debris[k])
                           clatter += std::pow(0.7, static_cast<double>(k)) * Env(t - debris[k], 0.001, 0.012);
                       return body + 1.1 * crack + 0.6 * clatter * (0.5 * bright + 0.5 * wood.Triangle(640));
                     })});
  }
  {  // death: a falling buzz
    Osc o;
    LowPass lp;
    clips.push_back({"death", 0.7, Render(0.55, [&](double t, int) {
                       return lp(o.Square(420 * std::exp(-t * 3.2) + 60), 1800) * Env(t, 0.005, 0.22);
                     })});
  }
  {  // money: two bright coin blips
    Osc a, b;
    clips.push_back({"money", 0.6, Render(0.3, [&](double t, int) {
                       double first = a.Sine(1568) * Env(t, 0.001, 0.04) * (t < 0.07 ? 1 : 0);
                       double second = t >= 0.07 ? b.Sine(2093) * Env(t - 0.07, 0.001, 0.09) : 0;
                       return first + second;
                     })});
  }
  {  // dash: a rising swish
    Osc o;
    Noise n;
    LowPass lp;
    clips.push_back({"dash", 0.7, Render(0.25, [&](double t, int) {
                       double sweep = lp(n.Next(), 400 + 6000 * t) * std::sin(kPi * t / 0.25);
                       return sweep + 0.25 * o.Sine(220 + 900 * t) * Env(t, 0.01, 0.08);
                     })});
  }
  {  // whoosh: air passing by
    Noise n;
    LowPass lp, lp2;
    clips.push_back({"whoosh", 0.6, Render(0.4, [&](double t, int) {
                       double cutoff = 300 + 2200 * std::sin(kPi * t / 0.4);
                       return lp2(lp(n.Next(), cutoff), cutoff) * std::pow(std::sin(kPi * t / 0.4), 2);
                     })});
  }
  {  // trap: a harsh electric zap
    Osc o, m;
    Noise n;
    clips.push_back({"trap", 0.6, Render(0.3, [&](double t, int) {
                       double zap = o.Saw(90 + 30 * m.Sine(35)) + 0.4 * n.Next();
                       return zap * Env(t, 0.003, 0.12);
                     })});
  }
  {  // click: a short tick for buttons
    Osc o;
    clips.push_back({"click", 0.5, Render(0.05, [&](double t, int) { return o.Sine(1900) * Env(t, 0.0005, 0.008); })});
  }
  {  // win: a rising major arpeggio
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    Osc o;
    clips.push_back({"win", 0.6, Render(0.8, [&](double t, int) {
                       int k = std::min(3, static_cast<int>(t / 0.12));
                       double local = t - k * 0.12;
                       return o.Triangle(notes[k]) * Env(local, 0.004, k == 3 ? 0.25 : 0.09);
                     })});
  }
  {  // lose: a falling minor line
    const double notes[] = {392.0, 311.13, 261.63};
    Osc o;
    LowPass lp;
    clips.push_back({"lose", 0.6, Render(0.9, [&](double t, int) {
                       int k = std::min(2, static_cast<int>(t / 0.2));
                       double local = t - k * 0.2;
                       return lp(o.Square(notes[k]), 1200) * Env(local, 0.006, k == 2 ? 0.3 : 0.12);
                     })});
  }

  for (const Clip& c : clips) {
    std::string path = dir + "/" + c.name + ".wav";
    if (!WriteWav(path, c.samples, c.gain)) {
      std::fprintf(stderr, "generate_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
