/*
 * Turns the raw body of a request into a Batch, or into the first BatchFault met. ReadBatch checks
 * from the outside in: the bytes are UTF-8, the text parses as JSON, the top-level fields hold,
 * and then ReadEvent takes the events in turn, leaning on ReadText and IsUtcTime. One faulty event
 * refuses the whole batch, however many before it read well. Repeated ids are dropped as the
 * events come in, while devices are filled in last, since that needs the finished list.
 */
#include "app/analytics-collector/Batch.h"

#include <fmt/format.h>

#include <exception>
#include <unordered_set>

#include "engine/serialization/Json.h"

namespace Collector {

namespace {

// Property values nest at most this deep; the client sends flat maps.
constexpr int kMaxDepth = 8;

// Walks the text one code point at a time: the lead byte gives the length and the first bits, and
// each byte after it adds six more. For E2 82 AC the point grows from 0x02 to 0x82 to 0x20AC,
// which is accepted. An empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            length = 2;
            point = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            length = 3;
            point = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, which also keeps text[i + k]
        // below within the view.
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points past the last are refused.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by the sequence length, 2 to 4 at this point, as single bytes were
        // passed over above. C0 80 decodes to 0, less than kLeast[2] = 0x80, so this longer
        // spelling of NUL is refused.
        if (point < kLeast[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The parser quotes the byte it stopped at: written as \xNN unless it is
// printable ASCII, so that the answer stays UTF-8 and the log runs nothing.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second. A newline comes out as \x0a.
        if (c >= ' ' && c < 0x7f) {
            out += c;
        } else {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        }
    }
    return out;
}

// Does not check the range itself: the caller must know that at + count lies within the text. The
// value is overwritten even on failure, so "1x" returns false and leaves 1 behind.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A short text field: present, a string, not empty, no longer than the
// store keeps, without a NUL (which no store keeps in a text).
std::optional<BatchFault> ReadText(const Engine::JsonValue& owner, const char* key,
                                   const std::string& where, bool required, std::string& out) {
    const std::string field = where.empty() ? key : where + "." + key;
    const Engine::JsonValue* value = owner.Find(key);
    if (!value) {
        if (required) {
            return BatchFault{field, field + " is missing"};
        }
        // An absent optional field leaves out untouched. A present but empty one is a fault, so a
        // caller that starts with an empty string can take empty to mean absent.
        return std::nullopt;
    }
    if (!value->IsString()) {
        return BatchFault{field, fmt::format("{} is {}, not a string", field,
                                             Engine::JsonValue::TypeName(value->GetType()))};
    }
    const std::string& text = value->Text();
    if (text.empty()) {
        return BatchFault{field, field + " is empty"};
    }
    // The limit counts bytes, not characters: 100 characters of three bytes each make 300 and are
    // refused.
    if (text.size() > kMaxTextLength) {
        return BatchFault{field, fmt::format("{} is longer than {} bytes", field, kMaxTextLength)};
    }
    if (text.find('\0') != std::string::npos) {
        return BatchFault{field, field + " holds a NUL character"};
    }
    out = text;
    return std::nullopt;
}

// Checks id, name, time and properties in that order and returns the first fault. The index counts
// from zero over the list as sent, repeats included, so a client can find the event that a fault
// names.
std::variant<Event, BatchFault> ReadEvent(const Engine::JsonValue& value, size_t index) {
    const std::string where = fmt::format("events[{}]", index);
    if (!value.IsObject()) {
        return BatchFault{where, fmt::format("{} is {}, not an object", where,
                                             Engine::JsonValue::TypeName(value.GetType()))};
    }
    Event event;
    if (auto fault = ReadText(value, "id", where, true, event.id)) {
        return *fault;
    }
    if (auto fault = ReadText(value, "name", where, true, event.name)) {
        return *fault;
    }
    if (auto fault = ReadText(value, "time", where, true, event.time)) {
        return *fault;
    }
    if (!IsUtcTime(event.time)) {
        return BatchFault{where + ".time",
                          where + ".time is not a UTC time such as 2027-01-03T05:43:41.123Z"};
    }
    const Engine::JsonValue* properties = value.Find("properties");
    if (!properties) {
        // Absent properties become an empty object, so the stored text is a JSON object in either
        // case.
        event.properties = "{}";
    } else if (!properties->IsObject()) {
        return BatchFault{where + ".properties",
                          fmt::format("{}.properties is {}, not an object", where,
                                      Engine::JsonValue::TypeName(properties->GetType()))};
    } else {
        event.properties = properties->Dump();
        // A device's own identifier names the event's device.
        const Engine::JsonValue* custom = properties->Find("custom_id");
        // A custom_id that fails one of these tests is no fault: it stays in the properties, and
        // the device is left unset for ReadBatch to fill. The tests match the rules ReadText sets
        // for a device named by the batch.
        if (custom && custom->IsString() && !custom->Text().empty() &&
            custom->Text().size() <= kMaxTextLength &&
            custom->Text().find('\0') == std::string::npos) {
            event.device = custom->Text();
        }
    }
    return event;
}

}  // namespace

// Checks the fixed separators first, then the digits, then the calendar. The length test must
// lead, since the indexes up to 18 used below rely on it.
bool IsUtcTime(std::string_view text) {
    // 2027-01-03T05:43:41Z is the shortest form.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text.back() != 'Z') {
        return false;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) ||
        !Digits(text, 17, 2, second)) {
        return false;
    }
    // At exactly 20 bytes, index 19 is the Z itself. A fraction needs 22 or more, so a time ending
    // in "41.Z", 21 bytes long, is refused.
    if (text.size() > 20) {
        // A fraction of a second: a dot and at least one digit.
        if (text[19] != '.' || text.size() < 22) {
            return false;
        }
        int ignored = 0;
        // Takes one digit at a time, so a long fraction cannot overflow an int, and stops short of
        // the final Z.
        for (size_t i = 20; i + 1 < text.size(); ++i) {
            if (!Digits(text, i, 1, ignored)) {
                return false;
            }
        }
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes kDays. February is listed with 29 days and the last
    // test takes the day back in common years: 2028 and 2000 have it, 2027 and 1900 do not.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
        (month == 2 && day == 29 && !leap)) {
        return false;
    }
    // No leap second: the clocks that send them and the tools that read
    // the store have none.
    return hour < 24 && minute < 60 && second < 60;
}

std::variant<Batch, BatchFault> ReadBatch(std::string_view body) {
    if (!IsValidUtf8(body)) {
        return BatchFault{"body", "the body is not UTF-8 text"};
    }
    Engine::JsonValue document;
    try {
        Engine::JsonParseOptions options;
        options.maxDepth = kMaxDepth;
        document = Engine::ParseJson(body, "the batch", options);
    } catch (const std::exception& e) {
        return BatchFault{"body", "the body is not JSON: " + Printable(e.what())};
    }
    if (!document.IsObject()) {
        return BatchFault{"body", fmt::format("the body is {}, not an object",
                                              Engine::JsonValue::TypeName(document.GetType()))};
    }
    std::string sent;
    if (auto fault = ReadText(document, "sent", "", false, sent)) {
        return *fault;
    }
    // The sending time is only checked; it does not go into the Batch.
    if (!sent.empty() && !IsUtcTime(sent)) {
        return BatchFault{"sent", "sent is not a UTC time such as 2027-01-03T05:43:41.123Z"};
    }
    std::string batchDevice;
    if (auto fault = ReadText(document, "device", "", false, batchDevice)) {
        return *fault;
    }
    const Engine::JsonValue* events = document.Find("events");
    if (!events) {
        return BatchFault{"events", "events is missing"};
    }
    if (!events->IsArray()) {
        return BatchFault{"events", fmt::format("events is {}, not a list",
                                                Engine::JsonValue::TypeName(events->GetType()))};
    }
    // Counts the list as sent, before repeats are dropped: 1001 events sharing one id are still
    // refused. An empty list passes and gives an empty batch.
    if (events->Items().size() > kMaxEventsPerBatch) {
        return BatchFault{"events", fmt::format("events holds {} events, more than the {} a batch "
                                                "may hold",
                                                events->Items().size(), kMaxEventsPerBatch)};
    }
    Batch batch;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < events->Items().size(); ++i) {
        auto read = ReadEvent(events->Items()[i], i);
        if (auto* fault = std::get_if<BatchFault>(&read)) {
            return std::move(*fault);
        }
        Event& event = std::get<Event>(read);
        // The set keeps its own copy of the id, so the move below does not disturb it. Ids a, b, a
        // give two events and repeated = 1: the first a wins even if the later one differs. The
        // repeat was read in full by then, so a fault in it still refuses the batch.
        if (!seen.insert(event.id).second) {
            ++batch.repeated;
            continue;
        }
        batch.events.push_back(std::move(event));
    }
    // A batch comes from one device: one that names itself names them all.
    std::optional<std::string> device;
    if (!batchDevice.empty()) {
        device = batchDevice;
    } else {
        for (const Event& event : batch.events) {
            if (event.device) {
                device = event.device;
                break;
            }
        }
    }
    if (device) {
        for (Event& event : batch.events) {
            // A device named by the batch overwrites what the events say; one borrowed from an
            // event only fills gaps. With no batch device, events naming none, x and y end up with
            // x, x and y.
            if (!batchDevice.empty() || !event.device) {
                event.device = device;
            }
        }
    }
    return batch;
}

}  // namespace Collector
