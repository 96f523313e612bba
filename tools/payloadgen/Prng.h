// A small deterministic pseudo-random generator (splitmix64) with its own helpers, so that the
// payload comes out byte for byte the same on every machine and standard library.
#pragma once

#include <cstdint>
#include <string_view>

namespace payloadgen {

class Prng {
 public:
  explicit Prng(uint64_t seed) : state_(seed) {}

  // Seeds from a text (FNV-1a of its bytes) mixed with a number, for one stream per document part.
  static Prng ForName(std::string_view name, uint64_t salt = 0) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
      hash ^= c;
      hash *= 0x100000001b3ull;
    }
    return Prng(hash ^ (salt * 0x9e3779b97f4a7c15ull));
  }

  // Next 64 random bits.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

  // Uniform integer in [low, high]; high >= low.
  int Between(int low, int high) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<int64_t>(Next() % span));
  }

  // Uniform real in [0, 1), from the top 53 bits.
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

  // Uniform real in [low, high).
  double Uniform(double low, double high) { return low + (high - low) * Unit(); }

 private:
  uint64_t state_;
};

}  // namespace payloadgen
