// The browser build's compiler, held to a call it once compiled wrong: with wasm tail calls on,
// a call in tail position that passes an aggregate by value became a tail call, and the
// caller's copy of the aggregate was freed before the callee read it (a dead enemy's grey
// arrived as noise and the body drew black). Built with the game's options and run under node
// by the browser tests.
#include <cstdio>

namespace {

struct Colour {
  float r, g, b, a;
};

// Its own frame lies where the caller's copy was; the scratch writes make sure it is used.
[[gnu::noinline]] float Sum(int spread, Colour c) {
  volatile float scratch[32];
  for (int i = 0; i < 32; ++i) scratch[i] = static_cast<float>(i * spread);
  return c.r + c.g + c.b + c.a + scratch[0];
}

struct Holder {
  Colour colour{0.25f, 0.5f, 0.75f, 1.0f};
  [[gnu::noinline]] float Pass(int spread) { return Sum(spread, colour); }
};

}  // namespace

int main() {
  Holder holder;
  volatile int spread = 3;
  const float got = holder.Pass(spread);
  if (got != 2.5f) {
    std::printf("FAIL: an aggregate passed by value from a tail position read back as %g, not 2.5\n", got);
    return 1;
  }
  std::printf("toolchain_test: passed\n");
  return 0;
}
