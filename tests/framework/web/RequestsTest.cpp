// The request library against real servers on the loopback address: what
// is sent, the pool while requests are in flight, and every way a send ends.
#include "framework/web/Requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/web/WebClient.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FailureOf.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace Web = Zembrin::Tessel::Web;

struct Answer {
    int64_t code = 0;
    std::string text;
};

class TestRequest final : public Web::Request<Answer> {
public:
    std::string base;
    std::string path = "/echo";
    std::optional<std::string> verb;
    std::string body;
    int32_t timeout = 0;
    bool formattingFails = false;

protected:
    std::string ApiBaseUrl() const override { return base; }
    std::string ConcreteUrlPart() const override { return path; }
    std::string HttpVerb() const override { return verb ? *verb : Request::HttpVerb(); }
    std::string CreateRequestBody() const override { return body; }
    std::shared_ptr<Engine::WebRequest> CreateRequest() override {
        auto request = Request::CreateRequest();
        if (timeout > 0) {
            request->SetTimeout(timeout);
        }
        return request;
    }
    Answer FormatResponse() override {
        if (formattingFails) {
            throw Engine::InvalidOperation("The answer makes no sense");
        }
        return {ResponseCode(), InnerRequest()->Download()->Text()};
    }
};

// What a concrete handler serves; these tests need nothing of it.
struct Ledger {};

class TestRequestsHandler final : public Web::RequestsHandler<Ledger> {
public:
    Ledger& Vault() override { return _ledger; }
    template <class Self, class V>
    static void Reflect(Self&, V&) {}

private:
    Ledger _ledger;
};

class RequestsTest : public Testing::EngineFixture {
protected:
    RequestsTest() {
        changes = handler.CurrentRequestsPool.RequestsAmountChanged().Add(
            Engine::Delegate<>::Kept([this] { ++amountChanges; }));
    }

    std::shared_ptr<TestRequest> Make(std::string base = {}) {
        auto request = handler.CreateRequest<TestRequest>();
        request->base = base.empty() ? server.BaseUrl() : std::move(base);
        return request;
    }

    // Turns frames until every task is done, waiting a little for traffic
    // between them.
    bool FramesUntilDone(const std::vector<Engine::Task<Answer>*>& tasks, int maxFrames = 2000) {
        auto done = [&] {
            for (auto* task : tasks) {
                if (!task->IsCompleted()) {
                    return false;
                }
            }
            return true;
        };
        for (int i = 0; i < maxFrames && !done(); ++i) {
            runtime->GetWeb().WaitForTraffic(10);
            Frame();
        }
        return done();
    }

    Answer SendAndWait(const std::shared_ptr<TestRequest>& request) {
        auto task = request->Send();
        EXPECT_FALSE(task.IsCompleted());
        EXPECT_TRUE(FramesUntilDone({&task}));
        return task.Result();
    }

    Testing::LocalHttpServer server;
    TestRequestsHandler handler;
    int amountChanges = 0;
    Engine::Connection changes;
};

TEST_F(RequestsTest, SendsJsonWithTheVerbsBody) {
    const std::string utf8 = "{\"berry\":\"m\xC3\xBBre \xE2\x9C\x93\"}";
    struct Case {
        std::optional<std::string> verb;
        std::string body;
        std::string echoed;
        std::string path = "/echo";
    };
    const std::string posted = "POST|application/json|" + std::to_string(utf8.size()) + "|" + utf8;
    for (const auto& c : std::vector<Case>{
             // The header goes on a GET too, but never a body.
             {"GET", "{\"ignored\":1}", "GET|application/json|-|"},
             {std::nullopt, "", "POST|application/json|0|"},
             {std::nullopt, utf8, posted},
             // Redirected, a POST stays a POST with its body.
             {std::nullopt, utf8, posted, "/redirect/302"},
             {std::nullopt, utf8, posted, "/redirect/301"},
         }) {
        SCOPED_TRACE(c.path + " " + c.echoed);
        auto request = Make();
        request->verb = c.verb;
        request->body = c.body;
        request->path = c.path;
        const Answer answer = SendAndWait(request);
        EXPECT_EQ(answer.code, 200);
        EXPECT_EQ(answer.text, c.echoed);
    }
}

TEST_F(RequestsTest, ThePoolHoldsARequestWhileItIsInFlight) {
    auto request = Make();
    std::vector<std::string> calls;
    const Engine::Connection disposing = request->RespondDisposing().Add(
        Engine::Delegate<Engine::WebRequest&>::Kept([&](Engine::WebRequest& web) {
            calls.push_back(web.IsDisposed() ? "disposing, disposed" : "disposing");
        }));
    const Engine::Connection completing =
        request->OnComplete().Add(Engine::Delegate<>::Kept([&] { calls.push_back("complete"); }));

    auto task = request->Send();
    EXPECT_FALSE(handler.CurrentRequestsPool.IsEmpty());
    EXPECT_EQ(amountChanges, 1);
    ASSERT_TRUE(FramesUntilDone({&task}));
    EXPECT_TRUE(handler.CurrentRequestsPool.IsEmpty());
    EXPECT_EQ(amountChanges, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"disposing", "complete"}));
    EXPECT_TRUE(request->InnerRequest()->IsDisposed());
    EXPECT_EQ(request->ResponseCode(), 200);
}

TEST_F(RequestsTest, AnErrorCodeCompletesTheSendNormally) {
    auto request = Make();
    request->path = "/missing";
    request->verb = "GET";
    const Answer answer = SendAndWait(request);
    EXPECT_EQ(answer.code, 404);
    EXPECT_EQ(answer.text, "nothing here");
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_TRUE(handler.CurrentRequestsPool.IsEmpty());
}

// No answer at all is an outcome too: logged with its error text, code 0.
TEST_F(RequestsTest, TransportFailuresCompleteAndLogTheirErrorText) {
    Testing::SilentServer silent;
    Testing::LocalHttpServer stopped;
    const std::string stoppedUrl = stopped.BaseUrl();
    stopped.Stop();
    struct Case {
        std::string base;
        const char* errorPart;
    };
    for (const auto& c :
         std::vector<Case>{{silent.BaseUrl(), "timed out"}, {stoppedUrl, "connect"}}) {
        SCOPED_TRACE(c.base);
        auto request = Make(c.base);
        request->timeout = 200;
        const Answer answer = SendAndWait(request);
        EXPECT_EQ(answer.code, 0);
        EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Message, c.errorPart));
        EXPECT_TRUE(handler.CurrentRequestsPool.IsEmpty());
    }
}

TEST_F(RequestsTest, AHundredRequestsInFlightAtOnceAllComplete) {
    constexpr int kCount = 100;
    std::vector<std::shared_ptr<TestRequest>> requests;
    std::vector<Engine::Task<Answer>> tasks;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(Make());
        requests.back()->body = std::to_string(i);
        tasks.push_back(requests.back()->Send());
    }
    EXPECT_EQ(runtime->GetWeb().InFlightCount(), static_cast<size_t>(kCount));
    std::vector<Engine::Task<Answer>*> waiting;
    for (auto& task : tasks) {
        waiting.push_back(&task);
    }
    ASSERT_TRUE(FramesUntilDone(waiting));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(tasks[i].Result().text, "POST|application/json|" +
                                              std::to_string(std::to_string(i).size()) + "|" +
                                              std::to_string(i));
    }
    EXPECT_TRUE(handler.CurrentRequestsPool.IsEmpty());
    EXPECT_EQ(amountChanges, 2 * kCount);
}

// However a send fails once the request is in its pool, it leaves the pool
// and its web request is disposed; the failure reaches the awaiting caller.
TEST_F(RequestsTest, AFailedSendLeavesThePoolAndDisposesItsWebRequest) {
    struct Case {
        const char* name;
        bool answered;
        std::function<void(TestRequest&, Engine::Task<Answer>&)> fail;
        const char* failure;
    };
    Testing::SilentServer silent;
    const std::vector<Case> cases = {
        {"formatting throws", true, [](TestRequest& r, auto&) { r.formattingFails = true; },
         "The answer makes no sense"},
        {"the wait is cancelled", false, [](TestRequest&, auto& task) { task.Cancel(); },
         "The flow was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = Make(c.answered ? server.BaseUrl() : silent.BaseUrl());
        int completions = 0;
        const Engine::Connection completing =
            request->OnComplete().Add(Engine::Delegate<>::Kept([&] { ++completions; }));
        auto task = request->Send();
        Frame();
        c.fail(*request, task);
        ASSERT_TRUE(FramesUntilDone({&task}));
        EXPECT_EQ(Testing::FailureOf([&] { task.Result(); }), c.failure);
        EXPECT_TRUE(handler.CurrentRequestsPool.IsEmpty());
        EXPECT_TRUE(request->InnerRequest()->IsDisposed());
        EXPECT_EQ(completions, 0);
    }
    EXPECT_EQ(runtime->GetWeb().InFlightCount(), 0u);
}

// A handler made in code and freed while its request is in flight cancels
// it: the answer never reaches the freed pool (the sanitizers would see it),
// and a request it made but never sent refuses to go.
TEST_F(RequestsTest, AHandlerFreedWithARequestInFlightCancelsIt) {
    auto owner = std::make_unique<TestRequestsHandler>();
    auto inFlight = owner->CreateRequest<TestRequest>();
    inFlight->base = server.BaseUrl();
    auto unsent = owner->CreateRequest<TestRequest>();
    unsent->base = server.BaseUrl();
    int completions = 0;
    const Engine::Connection completing =
        inFlight->OnComplete().Add(Engine::Delegate<>::Kept([&] { ++completions; }));
    auto task = inFlight->Send();
    owner.reset();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(Testing::FailureOf([&] { task.Result(); }), "The flow was cancelled.");
    EXPECT_TRUE(inFlight->InnerRequest()->IsDisposed());
    EXPECT_EQ(runtime->GetWeb().InFlightCount(), 0u);
    for (int i = 0; i < 20; ++i) {
        runtime->GetWeb().WaitForTraffic(5);
        Frame();
    }
    EXPECT_EQ(completions, 0);

    auto refused = unsent->Send();
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_EQ(Testing::FailureOf([&] { refused.Result(); }),
              "The request's pool is gone with the requests handler that made it");
    EXPECT_FALSE(unsent->InnerRequest());
}

TEST_F(RequestsTest, ARequestWithoutAPoolFailsClearly) {
    TestRequest request;
    request.base = server.BaseUrl();
    auto task = request.Send();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(Testing::FailureOf([&] { task.Result(); }),
              "The request has no pool: make it with a requests handler or give it one with "
              "SetPool before sending");
    EXPECT_FALSE(request.InnerRequest());
}

// A token in the address must not reach the log.
TEST_F(RequestsTest, TheLoggedAddressKeepsNoSecrets) {
    const std::string port = server.BaseUrl().substr(server.BaseUrl().rfind(':'));
    auto request = Make("http://player:secret@127.0.0.1" + port);
    request->path = "/echo?token=abc123#top";
    SendAndWait(request);
    EXPECT_TRUE(
        log.Sink().Contains(Engine::LogLevel::Message, "http://127.0.0.1" + port + "/echo"));
    for (const auto& entry : log.Entries()) {
        EXPECT_EQ(entry.text.find("secret"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("abc123"), std::string::npos) << entry.text;
    }

    struct Case {
        std::string url, logged;
    };
    for (const auto& c : std::vector<Case>{
             {"https://api.example/v1/save", "https://api.example/v1/save"},
             {"https://u:p@api.example:8443/a@b?key=1", "https://api.example:8443/a@b"},
             {"https://api.example?key=1", "https://api.example"},
             {"https://api.example/#frag?x", "https://api.example/"},
             {"", ""},
         }) {
        EXPECT_EQ(Web::Detail::UrlForLog(c.url), c.logged) << c.url;
    }
}

}  // namespace
