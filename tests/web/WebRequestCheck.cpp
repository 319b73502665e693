// Web requests in the browser, through the engine's web request and the
// page's fetch: each request's outcome is printed as one JSON line, then
// "done". The page that loads it (web/test/requests.html) passes the test
// server's origin as the argument.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"

namespace {

struct Check {
    std::string name;
    std::unique_ptr<Engine::WebRequest> request;
    bool reported = false;
};

Engine::WebClient* g_client = nullptr;
std::vector<Check> g_checks;

EM_BOOL Poll(double, void*) {
    g_client->Poll();
    bool all = true;
    for (Check& c : g_checks) {
        if (!c.request->IsDone()) {
            all = false;
            continue;
        }
        if (!c.reported) {
            c.reported = true;
            const auto& download = c.request->Download();
            const nlohmann::json line = {
                {"name", c.name},
                {"code", c.request->ResponseCode()},
                {"error", c.request->Error()},
                {"body", download ? download->Text() : std::string()},
            };
            std::printf("%s\n", line.dump().c_str());
        }
    }
    if (all) {
        std::printf("done\n");
        return EM_FALSE;
    }
    return EM_TRUE;
}

Check& Add(std::string name, std::string url, std::string verb) {
    g_checks.push_back({std::move(name), std::make_unique<Engine::WebRequest>(url, verb)});
    g_checks.back().request->SetDownload(Engine::WebDownload{});
    return g_checks.back();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("no server given\n");
        return 1;
    }
    const std::string origin = argv[1];
    g_client = new Engine::WebClient();  // lives as long as the page
    Check& echo = Add("echo", origin + "/echo", "POST");
    echo.request->SetUpload(Engine::WebUpload{R"({"berries":3})", "application/json"});
    echo.request->SetRequestHeader("X-Check", "yes");
    Add("missing", origin + "/missing", "GET");
    // A POST that a redirect would turn into a GET without its body fails
    // instead; a GET follows it; a body past its limit fails.
    Check& moved = Add("moved", origin + "/redirect", "POST");
    moved.request->SetUpload(Engine::WebUpload{R"({"berries":3})", "application/json"});
    Add("followed", origin + "/redirect", "GET");
    Add("limited", origin + "/missing", "GET").request->SetBodyLimit(3);
    Add("unreachable", "http://127.0.0.1:1/", "GET");
    for (Check& c : g_checks) {
        c.request->Send();
    }
    emscripten_request_animation_frame_loop(Poll, nullptr);
    return 0;
}
