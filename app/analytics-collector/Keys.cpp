/*
 * Loads the API keys, checks them and decides whether an Authorization header carries one.
 * FromFile and FromText only split text into candidates; the constructor refuses an empty list or
 * an unfit key, so a Keys object holds at least one usable key. Accepts then takes the token out
 * with BearerToken and compares it with each key through Difference.
 */
#include "app/analytics-collector/Keys.h"

#include <fmt/format.h>

#include <cctype>
#include <fstream>

#include "engine/core/Exceptions.h"

namespace Collector {

namespace {

// Compares every byte of the token with the key, whatever the result so far.
unsigned Difference(std::string_view token, const std::string& key) {
    // Unequal lengths start the result at 1, and OR never clears it, so a token that is merely the
    // beginning of a key still differs. The modulo keeps the index within the key and needs a key
    // that is not empty, which the constructor ensures.
    unsigned difference = token.size() == key.size() ? 0u : 1u;
    const size_t keySize = key.size();
    for (size_t i = 0; i < token.size(); ++i) {
        difference |=
            static_cast<unsigned char>(token[i]) ^ static_cast<unsigned char>(key[i % keySize]);
    }
    return difference;
}

bool IsKeyCharacter(char c) {
    return c > ' ' && c < 0x7f;
}

}  // namespace

Keys::Keys(std::vector<std::string> keys) : _keys(std::move(keys)) {
    if (_keys.empty()) {
        throw Engine::BadArgument(
            "no API key is set: give a file of keys (--keys FILE) or "
            "BRAMBLEWICK_COLLECTOR_KEYS");
    }
    for (size_t i = 0; i < _keys.size(); ++i) {
        const std::string& key = _keys[i];
        if (key.size() < kShortestKey) {
            throw Engine::BadArgument(
                fmt::format("API key {} is shorter than {} characters, too easy to guess", i + 1,
                            kShortestKey));
        }
        for (char c : key) {
            if (!IsKeyCharacter(c)) {
                throw Engine::BadArgument(
                    fmt::format("API key {} holds a character other than printable ASCII", i + 1));
            }
        }
    }
}

std::vector<std::string> Keys::FromFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        throw Engine::BadArgument(fmt::format("the key file {} cannot be read", path));
    }
    std::vector<std::string> keys;
    std::string line;
    while (std::getline(file, line)) {
        // Trimming the end also removes the carriage return of a file with Windows line ends,
        // which the constructor would otherwise refuse.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
            line.pop_back();
        }
        size_t start = 0;
        while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) {
            ++start;
        }
        // Only a leading # marks a comment; later in a line it belongs to the key.
        if (start < line.size() && line[start] != '#') {
            keys.push_back(line.substr(start));
        }
    }
    return keys;
}

std::vector<std::string> Keys::FromText(std::string_view text) {
    std::vector<std::string> keys;
    std::string key;
    for (char c : text) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!key.empty()) {
                keys.push_back(std::move(key));
                // A moved-from string has no promised content, so it is cleared before the next
                // key is gathered.
                key.clear();
            }
        } else {
            key += c;
        }
    }
    // The last key has no separator after it and is added here.
    if (!key.empty()) {
        keys.push_back(std::move(key));
    }
    return keys;
}

bool Keys::Accepts(std::string_view authorization) const {
    const std::string_view token = BearerToken(authorization);
    // Every key is compared: which one matched, if any, does not show in the time.
    volatile unsigned matches = 0;
    for (const std::string& key : _keys) {
        matches = matches | (Difference(token, key) == 0 ? 1u : 0u);
    }
    return !token.empty() && matches != 0;
}

// Returns a view into the header's text, which must outlive it. "bearer  abc " gives "abc", while
// "Bearerabc" gives nothing, as a space must follow the scheme.
std::string_view BearerToken(std::string_view authorization) {
    constexpr std::string_view kScheme = "bearer";
    // Also ensures that rest below has a first character to look at.
    if (authorization.size() <= kScheme.size()) {
        return {};
    }
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(authorization[i])) != kScheme[i]) {
            return {};
        }
    }
    std::string_view rest = authorization.substr(kScheme.size());
    if (rest.front() != ' ') {
        return {};
    }
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && rest.back() == ' ') {
        rest.remove_suffix(1);
    }
    return rest;
}

}  // namespace Collector
