// Writes the game's sound effects and music loops as 16-bit mono WAV files: short synthesised
// clips and two seamless loops (bass, drums, chords and a melody), the same bytes at every
// build with this toolchain (the noise is our own LCG; no FMA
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

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A music loop of a whole number of bars. Notes are added at their start time and wrap
// around the end, so a tail ringing past the last bar sounds at the start of the next pass
// and the loop has no seam. A jingle uses the same instruments on a buffer that does not wrap.
struct Loop {
  double beat;  // seconds
  std::vector<double> buf;
  bool wrap = true;
  Loop(double bpm, int bars) : beat(60.0 / bpm), buf(static_cast<size_t>(std::lround(bars * 4 * 60.0 / bpm * kRate))) {}
  static Loop Jingle(double bpm, double seconds) {
    Loop l(bpm, 1);
    l.buf.assign(static_cast<size_t>(seconds * kRate), 0.0);
    l.wrap = false;
    return l;
  }
  // fn(local time) for `length` seconds from beat `at`.
  template <class F>
  void Add(double at, double length, F fn) {
    const auto start = static_cast<size_t>(std::lround(at * beat * kRate));
    const auto n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n; ++i) {
      if (!wrap && start + i >= buf.size()) break;
      buf[(start + i) % buf.size()] += fn(static_cast<double>(i) / kRate);
    }
  }
  void Kick(double at, double level) {
    Osc o;
    Add(at, 0.3, [=](double t) mutable { return level * o.Sine(45 + 110 * std::exp(-t * 30)) * Env(t, 0.001, 0.12); });
  }
  void Snare(double at, double level, uint32_t seed) {
    Osc o;
    Noise n{seed};
    LowPass lp, hp;
    Add(at, 0.25, [=](double t) mutable {
      double raw = n.Next();
      double band = lp(raw - hp(raw, 1200), 7000);
      return level * (0.9 * band * Env(t, 0.001, 0.06) + 0.5 * o.Sine(190) * Env(t, 0.001, 0.04));
    });
  }
  void Hat(double at, double level, uint32_t seed) {
    Noise n{seed};
    LowPass hp;
    Add(at, 0.08, [=](double t) mutable {
      double raw = n.Next();
      return level * (raw - hp(raw, 6000)) * Env(t, 0.0005, 0.018);
    });
  }
  // A plucked bass: a saw through a closing low-pass.
  void Bass(double at, double beats, int note, double level) {
    Osc a, b;
    LowPass lp, lp2;
    const double hz = Midi(note), len = beats * beat;
    Add(at, len + 0.05, [=](double t) mutable {
      double raw = 0.6 * a.Saw(hz) + 0.4 * b.Square(hz * 0.5);
      double cut = 180 + 1400 * std::exp(-t * 9);
      double gate = t < len ? 1 : std::max(0.0, 1 - (t - len) / 0.05);
      return level * lp2(lp(raw, cut), cut) * Env(t, 0.004, 0.5) * gate;
    });
  }
  // The lead: a square and a triangle a fifth apart in level, a little vibrato.
  void Lead(double at, double beats, int note, double level) {
    Osc a, b, vib;
    LowPass lp;
    const double hz = Midi(note), len = beats * beat;
    Add(at, len + 0.12, [=](double t) mutable {
      double v = 1 + 0.004 * vib.Sine(5.5) * std::min(1.0, t / 0.15);
      double raw = 0.45 * a.Square(hz * v) + 0.55 * b.Triangle(hz * v);
      double gate = t < len ? 1 : std::max(0.0, 1 - (t - len) / 0.12);
      return level * lp(raw, 3200) * Env(t, 0.006, 0.45) * gate;
    });
  }
  // A bell-like pluck for arpeggios: sine with a touch of its octave.
  void Pluck(double at, int note, double level) {
    Osc a, b;
    const double hz = Midi(note);
    Add(at, 0.9, [=](double t) mutable {
      return level * (a.Sine(hz) + 0.3 * b.Sine(2 * hz) * std::exp(-t * 8)) * Env(t, 0.002, 0.28);
    });
  }
  // A soft chord pad held for `beats`.
  void Pad(double at, double beats, std::vector<int> notes, double level) {
    std::vector<Osc> osc(notes.size() * 2);
    LowPass lp;
    const double len = beats * beat;
    Add(at, len + 0.3, [=](double t) mutable {
      double sum = 0;
      for (size_t k = 0; k < notes.size(); ++k) {
        double hz = Midi(notes[k]);
        sum += osc[2 * k].Triangle(hz * 1.003) + osc[2 * k + 1].Triangle(hz * 0.997);
      }
      double amp = std::min(1.0, t / 0.25) * (t < len ? 1 : std::max(0.0, 1 - (t - len) / 0.3));
      return level * lp(sum / static_cast<double>(notes.size()), 1800) * amp;
    });
  }
};

bool WriteWav(const std::string& path, const std::vector<double>& samples, double gain, bool loop = false) {
  double peak = 1e-9;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Ten milliseconds of fade at the end so no clip ends in a click (a loop runs on into its
    // own start instead).
    double tail = loop ? 1.0 : std::min(1.0, static_cast<double>(samples.size() - i) / (0.01 * kRate));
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
    bool loop = false;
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
  {  // money: a coin, two bright notes a fourth apart with a bell's inharmonic shimmer
    Osc a1, a2, a3, b1, b2, b3;
    clips.push_back({"money", 0.6, Render(0.32, [&](double t, int) {
                       auto coin = [](Osc& p1, Osc& p2, Osc& p3, double hz, double local, double decay) {
                         return (p1.Sine(hz) + 0.35 * p2.Sine(hz * 2.76) * std::exp(-local * 30) +
                                 0.2 * p3.Sine(hz * 5.4) * std::exp(-local * 60)) *
                                Env(local, 0.001, decay);
                       };
                       double first = coin(a1, a2, a3, 1318.5, t, 0.04);
                       double second = t >= 0.06 ? coin(b1, b2, b3, 1760, t - 0.06, 0.09) : 0;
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
  {  // click: a soft tock for buttons, a wooden knock with a bright edge
    Osc o, p;
    Noise n;
    LowPass lp;
    clips.push_back({"click", 0.5, Render(0.07, [&](double t, int) {
                       double knock = o.Sine(900 * std::exp(-t * 25) + 500) * Env(t, 0.0005, 0.018);
                       double edge = lp(n.Next(), 6000) * Env(t, 0.0003, 0.004);
                       return knock + 0.5 * edge + 0.25 * p.Sine(2400) * Env(t, 0.0005, 0.006);
                     })});
  }
  {  // win: a fanfare, a rising major arpeggio over a held chord and a closing sparkle
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    Loop l = Loop::Jingle(150, 2.6);
    for (int k = 0; k < 4; ++k) l.Lead(k * 0.5, k == 3 ? 3.0 : 0.5, notes[k], 0.8);
    l.Pad(1.5, 2.4, {60, 64, 67, 72}, 0.6);
    l.Bass(1.5, 2.4, 36, 0.5);
    l.Kick(1.5, 0.6);
    for (int k = 0; k < 6; ++k) l.Pluck(1.6 + k * 0.17, 88 + (k % 3) * 4, 0.18);
    clips.push_back({"win", 0.8, l.buf});
  }
  {  // lose: a falling line that slides down, over a low minor chord
    const int notes[] = {67, 63, 60};  // G4 Eb4 C4
    Loop l = Loop::Jingle(120, 2.4);
    for (int k = 0; k < 3; ++k) l.Lead(k * 0.6, k == 2 ? 1.2 : 0.5, notes[k], 0.8);
    l.Pad(1.2, 1.6, {48, 51, 55}, 0.6);
    l.Bass(1.2, 1.6, 36, 0.5);
    {  // the last note sags like a deflating horn
      Osc o;
      LowPass lp;
      l.Add(1.2, 0.9, [&](double t) { return 0.35 * lp(o.Square(Midi(60) * std::exp(-t * 0.35)), 900) * Env(t, 0.02, 0.4); });
    }
    clips.push_back({"lose", 0.8, l.buf});
  }
  {  // kill: a punch (low thump, crunch of noise) and a bright two-note ding of reward
    Osc thump, d1, d2, d3;
    Noise n;
    LowPass lp;
    clips.push_back({"kill", 0.9, Render(0.5, [&](double t, int) {
                       double body = thump.Sine(50 + 160 * std::exp(-t * 25)) * Env(t, 0.001, 0.09);
                       double crunch = lp(n.Next(), 2500) * Env(t, 0.001, 0.05);
                       double ding = t >= 0.05 ? (d1.Sine(1318.5) + 0.4 * d3.Sine(2637)) * Env(t - 0.05, 0.002, 0.07) : 0;
                       double ding2 = t >= 0.12 ? d2.Sine(1760) * Env(t - 0.12, 0.002, 0.16) : 0;
                       return 1.0 * body + 0.6 * crunch + 0.35 * ding + 0.35 * ding2;
                     })});
  }
  {  // hurt: a dull blow with a dropping grunt, shorter and lower than the death
    Osc o, sub;
    Noise n;
    LowPass lp, lp2;
    clips.push_back({"hurt", 0.85, Render(0.3, [&](double t, int) {
                       double grunt = lp(o.Square(260 * std::exp(-t * 4) + 80), 1100) * Env(t, 0.004, 0.1);
                       double blow = sub.Sine(70 + 80 * std::exp(-t * 30)) * Env(t, 0.001, 0.07);
                       double hiss = lp2(n.Next(), 1800) * Env(t, 0.001, 0.03);
                       return 0.7 * grunt + blow + 0.5 * hiss;
                     })});
  }
  {  // pop: a panel popping open, a quick bubble rising in pitch
    Osc o, b;
    clips.push_back({"pop", 0.6, Render(0.14, [&](double t, int) {
                       double bubble = o.Sine(320 + 1400 * (1 - std::exp(-t * 30))) * Env(t, 0.002, 0.035);
                       double shine = t >= 0.03 ? b.Sine(1900) * Env(t - 0.03, 0.001, 0.03) : 0;
                       return bubble + 0.3 * shine;
                     })});
  }
  {  // alarm: a watcher spotted the player, a two-tone alert
    Osc o, v;
    LowPass lp;
    clips.push_back({"alarm", 0.6, Render(0.42, [&](double t, int) {
                       const int beep = static_cast<int>(t / 0.1);
                       double hz = beep % 2 == 0 ? 988 : 1319;
                       double local = t - beep * 0.1;
                       double gate = local < 0.085 ? 1 : 0;
                       return lp(o.Square(hz) * 0.6 + v.Triangle(hz * 2) * 0.4, 4000) * gate * Env(local, 0.003, 0.2) * (beep < 4 ? 1 : 0);
                     })});
  }
  {  // music_play: the play loop, 124 beats a minute, four bars of Am F C G
    Loop l(124, 4);
    const int roots[] = {45, 41, 48, 43};  // A2 F2 C3 G2
    const std::vector<int> chords[] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    // The melody in eighths (0: rest), a bar a line.
    const int melody[4][8] = {{69, 72, 76, 72, 69, 0, 67, 69},
                              {65, 69, 72, 69, 65, 0, 64, 65},
                              {64, 67, 72, 76, 74, 72, 67, 0},
                              {74, 0, 71, 67, 74, 76, 74, 71}};
    uint32_t seed = 1;
    for (int bar = 0; bar < 4; ++bar) {
      const double b0 = bar * 4.0;
      l.Pad(b0, 4, chords[bar], 0.16);
      for (int e = 0; e < 8; ++e) {
        const double at = b0 + e * 0.5;
        l.Bass(at, 0.45, roots[bar] + (e == 3 || e == 7 ? 12 : 0), 0.42);
        l.Hat(at, e % 2 ? 0.16 : 0.08, seed++);
        if (melody[bar][e]) l.Lead(at, 0.42, melody[bar][e], 0.22);
      }
      for (int beat = 0; beat < 4; ++beat) {
        l.Kick(b0 + beat, 0.8);
        if (beat % 2 == 1) l.Snare(b0 + beat, 0.45, seed++);
      }
      if (bar == 3) l.Snare(b0 + 3.5, 0.3, seed++);  // a pickup into the next pass
    }
    clips.push_back({"music_play", 0.8, l.buf, true});
  }
  {  // music_menu: the menu loop, 96 beats a minute, four bars of C Am F G, gentler
    Loop l(96, 4);
    const int roots[] = {36, 45, 41, 43};  // C2 A2 F2 G2
    const std::vector<int> chords[] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}};
    const int arp[4][4] = {{72, 76, 79, 76}, {69, 72, 76, 72}, {69, 72, 77, 72}, {67, 71, 74, 79}};
    uint32_t seed = 77;
    for (int bar = 0; bar < 4; ++bar) {
      const double b0 = bar * 4.0;
      l.Pad(b0, 4, chords[bar], 0.22);
      l.Bass(b0, 1.8, roots[bar], 0.4);
      l.Bass(b0 + 2, 1.8, roots[bar] + 7, 0.32);
      for (int e = 0; e < 8; ++e) l.Pluck(b0 + e * 0.5, arp[bar][e % 4] + (e >= 4 ? 12 : 0) * (bar % 2), 0.16);
      l.Kick(b0, 0.55);
      l.Kick(b0 + 2.5, 0.4);
      l.Snare(b0 + 1, 0.18, seed++);
      l.Snare(b0 + 3, 0.18, seed++);
      for (int e = 0; e < 8; ++e) l.Hat(b0 + e * 0.5 + 0.25, 0.08, seed++);
    }
    clips.push_back({"music_menu", 0.75, l.buf, true});
  }

  for (const Clip& c : clips) {
    std::string path = dir + "/" + c.name + ".wav";
    if (!WriteWav(path, c.samples, c.gain, c.loop)) {
      std::fprintf(stderr, "generate_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
