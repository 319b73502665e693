#pragma once

// The project keys a batch may carry ("Authorization: Bearer <key>"). They
// come from the collector's settings only: a file of keys or the
// environment; none is built in.
#include <string>
#include <string_view>
#include <vector>

namespace Collector {

class Keys {
public:
    static constexpr size_t kShortestKey = 16;

    // Each key is printable ASCII without spaces, at least kShortestKey long;
    // throws BadArgument naming the one at fault (by its place, never its text).
    explicit Keys(std::vector<std::string> keys);

    // Reads keys from a file, one a line ('#' starts a comment line), and
    // from a text of keys separated by commas or white space.
    static std::vector<std::string> FromFile(const std::string& path);
    static std::vector<std::string> FromText(std::string_view text);

    // Whether the header's bearer token is one of the keys. The time it takes
    // depends on the header's length and the number of keys, never on how
    // much of a key the header got right.
    bool Accepts(std::string_view authorization) const;

    size_t Count() const { return _keys.size(); }

private:
    std::vector<std::string> _keys;
};

// The token of "Bearer <token>" (the scheme in any case), or empty.
std::string_view BearerToken(std::string_view authorization);

}  // namespace Collector
