#pragma once

#include <string>

namespace Testing {

// Save files written by hand, the smallest that show a case: JSON whose
// payload texts are JSON themselves.

// A text as the inside of a JSON string: quotes and backslashes escaped.
inline std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// One saved entry with one payload text.
inline std::string EntryOf(const std::string& id, const std::string& record) {
    return R"({"id":{"_guid":")" + id + R"("},"payload":{"_items":[")" + Escaped(record) + "\"]}}";
}

// The file of the profile `userId` whose record lists these entries.
inline std::string SaveOf(const std::string& userId, const std::string& entries) {
    return R"({"id":{"_guid":")" + userId + R"("},"payload":{"_items":[")" +
           Escaped("{\"componentStates\":[" + entries + "]}") + "\"]}}";
}

}  // namespace Testing
