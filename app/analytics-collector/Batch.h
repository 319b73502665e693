#pragma once

// A batch as the game's analytics client sends it:
//   {"sent": "<UTC time>", "events": [{"name":..., "properties":{...},
//    "id":..., "time":"<UTC time>"}, ...]}
// and, when the client knows it, "device": the device's unique identifier
// beside "sent". Fields the collector does not know are left alone, so that
// a newer client's batch still goes in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Collector {

struct Event {
    std::string id;
    std::string name;
    std::string time;        // "2027-01-03T05:43:41.123Z", as the device's clock said
    std::string properties;  // a JSON object, compact
    std::optional<std::string> device;
};

struct Batch {
    std::vector<Event> events;  // each id once, in the order first sent
    size_t repeated = 0;        // events whose id came earlier in the same batch
};

// Why a batch is refused: the field at fault ("events[3].id", "body") and a
// sentence that names it.
struct BatchFault {
    std::string field;
    std::string message;
};

constexpr size_t kMaxEventsPerBatch = 1000;
constexpr size_t kMaxTextLength = 200;  // of an id, a name, a time or a device

// Reads a batch, or says what is wrong with it. Never throws for any input.
std::variant<Batch, BatchFault> ReadBatch(std::string_view body);

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" with a real date and time of day.
bool IsUtcTime(std::string_view text);

}  // namespace Collector
