#include "framework/backbone/Identifiers.h"

#include <cstdio>
#include <random>

namespace Zembrin::Tessel::Backbone::Identifiers {

Id Id::Regular() {
    // Identifiers must not repeat across runs: seeded from the device, not
    // from the game's seeded random source.
    static std::mt19937_64 generator{std::random_device{}()};
    const uint64_t a = generator();
    const uint64_t b = generator();
    char text[37];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF),
                  static_cast<unsigned>((a & 0x0FFF) | 0x4000),
                  static_cast<unsigned>(((b >> 48) & 0x3FFF) | 0x8000),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return Id(std::string(text, 36));
}

}  // namespace Zembrin::Tessel::Backbone::Identifiers
