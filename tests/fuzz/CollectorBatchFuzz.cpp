// The collector's batch reader on any body: it reads a batch or names the
// field at fault, never anything else; and what it read is what a store
// can keep (ids once, every text short and without a NUL, properties an
// object that reads back as JSON).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "app/analytics-collector/Batch.h"
#include "engine/serialization/Json.h"

namespace {

bool Keepable(const std::string& text) {
    return !text.empty() && text.size() <= Collector::kMaxTextLength &&
           text.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read =
        Collector::ReadBatch(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const auto* fault = std::get_if<Collector::BatchFault>(&read)) {
        if (fault->field.empty() || fault->message.find(fault->field) == std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    const Collector::Batch& batch = std::get<Collector::Batch>(read);
    std::unordered_set<std::string> ids;
    for (const Collector::Event& event : batch.events) {
        if (!ids.insert(event.id).second || !Keepable(event.id) || !Keepable(event.name) ||
            !Collector::IsUtcTime(event.time) || (event.device && !Keepable(*event.device))) {
            __builtin_trap();
        }
        if (!Engine::ParseJson(event.properties).IsObject()) {
            __builtin_trap();
        }
    }
    return 0;
}
