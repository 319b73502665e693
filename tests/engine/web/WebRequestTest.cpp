// The engine's web request against real servers on the loopback address,
// driven frame by frame as the game drives it.
#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/runtime/Runtime.h"
#include "engine/web/WebClient.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using Engine::WebRequest;

// Each test sends requests to a local server and turns the runtime's frames itself, since an
// answer reaches a request only as frames pass. Most tests go through Exchange, which sends, turns
// frames until the operation is done and hands the request back for its code, error and text to be
// checked. Tests about completion or disposal call Send directly, because they need the operation
// in hand while the request is in flight.
class WebRequestTest : public Testing::EngineFixture {
protected:
    // Turns frames until `done`, waiting a little for traffic between them;
    // false if it never came within the frames allowed.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        // The condition is asked before each frame, so one that already holds costs no frame and
        // no wait.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            runtime->GetWeb().WaitForTraffic(10);
            Frame();
        }
        // Asked once more because the loop can end on its count: a condition that came true in the
        // last allowed frame still counts.
        return done();
    }

    // Sends and waits; the request with its outcome.
    std::unique_ptr<WebRequest> Exchange(std::unique_ptr<WebRequest> request) {
        // The tests read Download()->Text() without a null check, so a request that has no
        // download gets a default one before it is sent; one set earlier is kept.
        if (!request->Download()) {
            request->SetDownload({});
        }
        Engine::WebSendOperation sending = request->Send();
        EXPECT_FALSE(sending.IsDone());  // never inside the call
        // An ASSERT cannot be used in a function that returns a value, so after a failure here the
        // request goes back unfinished and the caller's checks run on it too.
        EXPECT_TRUE(FramesUntil([&] { return sending.IsDone(); }));
        return request;
    }

    // Made anew for each test, so an answer set in one does not reach the next. As a member of the
    // derived class it is destroyed before the base fixture's members.
    Testing::LocalHttpServer server;
};

// The echo reads verb|type|length|body, with "-" for a header that did not arrive. A GET drops its
// upload along with the type and length, while a POST without an upload still announces a length
// of 0.
TEST_F(WebRequestTest, SendsTheVerbBodyAndTypeAsked) {
    struct Case {
        const char* verb;
        std::optional<Engine::WebUpload> upload;
        std::optional<std::string> typeHeader;
        std::string echoed;
    };
    // The two characters outside ASCII take 2 and 3 bytes, so the text has 24 characters but 27
    // bytes. The expected length comes from size(), which counts bytes.
    const std::string utf8 = "{\"name\":\"Brombeere \xC3\xBC \xE2\x9C\x93\"}";
    const std::vector<Case> cases = {
        {"GET", Engine::WebUpload{"ignored", "text/plain"}, std::nullopt, "GET|-|-|"},
        {"POST", Engine::WebUpload{utf8, "application/json"}, std::nullopt,
         "POST|application/json|" + std::to_string(utf8.size()) + "|" + utf8},
        {"POST", std::nullopt, std::nullopt, "POST|-|0|"},
        {"PUT", Engine::WebUpload{"hello", "text/plain"}, std::nullopt, "PUT|text/plain|5|hello"},
        // A header set by hand wins over the body's own type.
        {"POST", Engine::WebUpload{"{}", "text/plain"}, "application/json",
         "POST|application/json|2|{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echoed);
        auto request = std::make_unique<WebRequest>(server.BaseUrl() + "/echo", c.verb);
        if (c.upload) {
            request->SetUpload(*c.upload);
        }
        if (c.typeHeader) {
            // Header names ignore case, so this lower-case one has to replace the type that came
            // with the upload. Only this order, upload first and header second, is covered.
            request->SetRequestHeader("content-type", *c.typeHeader);
        }
        request = Exchange(std::move(request));
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->Download()->Text(), c.echoed);
    }
}

// Error() stays empty for a 404 and the body can be read, so callers have to look at
// ResponseCode() to notice it.
TEST_F(WebRequestTest, AnErrorCodeIsAnAnswerNotAFailure) {
    auto request = Exchange(std::make_unique<WebRequest>(server.BaseUrl() + "/missing", "GET"));
    EXPECT_EQ(request->ResponseCode(), 404);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Download()->Text(), "nothing here");
}

TEST_F(WebRequestTest, TransportFailuresCompleteWithTheirErrorText) {
    Testing::SilentServer silent;
    Testing::LocalHttpServer stopped;
    // Taken while the server still runs; once it stops, the address is one where connecting fails.
    const std::string stoppedUrl = stopped.BaseUrl();
    stopped.Stop();
    struct Case {
        std::string url;
        const char* errorPart;
    };
    // A 200 whose body stops short of its announced length is no answer.
    server.SetAnswer({200, {}, std::string(1000, 'x'), 10});
    // The last case announces 1000 bytes and sends 10, hence 990 remaining. Only a fragment of
    // each message is compared, enough to tell the causes apart.
    for (const auto& c : std::vector<Case>{{silent.BaseUrl() + "/echo", "timed out"},
                                           {stoppedUrl + "/echo", "connect"},
                                           {"ftp://127.0.0.1/file", "ftp"},
                                           {server.BaseUrl() + "/events", "990 bytes remaining"}}) {
        SCOPED_TRACE(c.url);
        auto request = std::make_unique<WebRequest>(c.url, "GET");
        // Only the silent server's case is meant to end through this limit; the others must fail
        // for their own reasons, as their error parts show.
        request->SetTimeout(200);
        request = Exchange(std::move(request));
        // The code is 0 even for the cut-off answer, whose status line said 200.
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_NE(request->Error().find(c.errorPart), std::string::npos) << request->Error();
    }
}

// Followed, a redirect carries the verb and the body on, except a 303,
// which asks for a GET; not followed, the 3xx is the answer and says where.
TEST_F(WebRequestTest, RedirectsKeepAPostAPostOrAreTheAnswer) {
    const std::string body = "{\"berries\":3}";
    // The 13 is the byte length of the body above and must change with it.
    const std::string posted = "POST|application/json|13|" + body;
    struct Case {
        int status;
        bool follow;
        int64_t code;
        std::string echoed;
    };
    // After a 303 the body and its length are gone, but the type header set for the POST still
    // travels, so the echo shows application/json beside a "-".
    for (const auto& c : std::vector<Case>{{301, true, 200, posted},
                                           {302, true, 200, posted},
                                           {307, true, 200, posted},
                                           {308, true, 200, posted},
                                           {303, true, 200, "GET|application/json|-|"},
                                           {302, false, 302, ""},
                                           {308, false, 308, ""}}) {
        SCOPED_TRACE(std::to_string(c.status) + (c.follow ? " followed" : " not followed"));
        auto request = std::make_unique<WebRequest>(
            server.BaseUrl() + "/redirect/" + std::to_string(c.status), "POST");
        request->SetUpload({body, "application/json"});
        request->SetFollowRedirects(c.follow);
        request = Exchange(std::move(request));
        EXPECT_EQ(request->ResponseCode(), c.code);
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->Download()->Text(), c.echoed);
        // The location is reported only when the redirect was not followed, and as a full address.
        EXPECT_EQ(request->RedirectLocation(), c.follow ? "" : server.BaseUrl() + "/echo");
    }
}

// Past its limit an answer's body ends the exchange, with or without an
// announced length; up to it, the body is whole.
TEST_F(WebRequestTest, ABodyPastTheLimitIsATransportError) {
    struct Case {
        std::string path;
        size_t limit;
        bool fits;
    };
    constexpr size_t kDefault = WebRequest::kDefaultBodyLimit;
    // The cases come in pairs, one exactly at the limit and one a byte past it. A limit of 0 here
    // means that SetBodyLimit is not called and the default applies.
    for (const auto& c : std::vector<Case>{{"/bytes/1000", 1000, true},
                                           {"/bytes/1001", 1000, false},
                                           {"/chunked/20000", 20000, true},
                                           {"/chunked/20001", 20000, false},
                                           {"/bytes/" + std::to_string(kDefault), 0, true},
                                           {"/bytes/" + std::to_string(kDefault + 1), 0, false}}) {
        SCOPED_TRACE(c.path);
        auto request = std::make_unique<WebRequest>(server.BaseUrl() + c.path, "GET");
        if (c.limit > 0) {
            request->SetBodyLimit(c.limit);
        }
        // Read back from the request, so the cases on the default limit are checked against the
        // value really in force.
        const size_t limit = request->BodyLimit();
        request = Exchange(std::move(request));
        EXPECT_EQ(request->ResponseCode(), c.fits ? 200 : 0);
        // No partial body is left behind: 1001 bytes against a limit of 1000 give an empty text,
        // not the first 1000.
        EXPECT_EQ(request->Download()->Text().size(), c.fits ? limit : 0u);
        EXPECT_EQ(request->Error(),
                  c.fits ? ""
                         : "The answer's body is longer than the request's limit of " +
                               std::to_string(limit) + " bytes");
    }
}

// The completion comes once, in the frame's web phase, after the loads.
TEST_F(WebRequestTest, CompletesOnceInTheWebPhase) {
    std::vector<Engine::Runtime::Phase> phases;
    Engine::Runtime::Phase current{};
    // Keeps the phase last begun, so that the completion handler can note the one it runs in.
    const Engine::Connection watching = runtime->PhaseBegun().Add(
        Engine::Delegate<Engine::Runtime::Phase>::Kept([&](auto phase) { current = phase; }));
    WebRequest request(server.BaseUrl() + "/echo", "GET");
    Engine::WebSendOperation sending = request.Send();
    // Attaching after Send is early enough, because completion needs a frame to turn.
    const Engine::Connection done =
        sending.Completed().Add(Engine::Delegate<>::Kept([&] { phases.push_back(current); }));
    ASSERT_TRUE(FramesUntil([&] { return request.IsDone(); }));
    // Further frames give a second completion the chance to show; the one-element list below then
    // checks both the count and the phase.
    Frames(3);
    EXPECT_EQ(phases, std::vector<Engine::Runtime::Phase>{Engine::Runtime::Phase::Web});
    EXPECT_EQ(runtime->GetWeb().InFlightCount(), 0u);
}

// Let go before the answer, a request never completes and its handlers go
// with it; the outcome says why.
TEST_F(WebRequestTest, DisposedOrStoppedInFlightNeverCompletes) {
    Testing::SilentServer silent;
    int completions = 0;
    auto count = Engine::Delegate<>::Kept([&] { ++completions; });

    WebRequest disposed(silent.BaseUrl(), "GET");
    Engine::WebSendOperation first = disposed.Send();
    first.Completed() += count;
    Frames(2);
    disposed.Dispose();
    // A second Dispose must do no harm.
    disposed.Dispose();
    EXPECT_TRUE(first.Completed().Empty());
    EXPECT_EQ(runtime->GetWeb().InFlightCount(), 0u);

    WebRequest orphan(silent.BaseUrl(), "GET");
    Engine::WebSendOperation second = orphan.Send();
    second.Completed() += count;
    Frame();
    // The runtime goes while the request and its operation are still held, and both must remain
    // usable for the checks that follow.
    runtime.reset();
    EXPECT_TRUE(second.Completed().Empty());
    EXPECT_FALSE(orphan.IsDone());
    EXPECT_NE(orphan.Error().find("stopped"), std::string::npos);
    EXPECT_EQ(completions, 0);
}

TEST_F(WebRequestTest, MisuseIsRefused) {
    WebRequest request(server.BaseUrl() + "/echo", "GET");
    // No frame is turned after this, so the request is still in flight when the second Send and
    // the new address are refused.
    request.Send();
    EXPECT_THROW(request.Send(), Engine::InvalidOperation);
    EXPECT_THROW(request.SetUrl("http://127.0.0.1/"), Engine::InvalidOperation);
    request.Dispose();
    // Disposing does not make a request ready to be sent again.
    EXPECT_THROW(request.Send(), Engine::InvalidOperation);
    // An operation made by default belongs to no request, so it has no completion event to give.
    EXPECT_THROW(static_cast<void>(Engine::WebSendOperation().Completed()),
                 Engine::InvalidOperation);

    runtime.reset();
    // A request can be made without a runtime; it is Send that refuses.
    WebRequest offline(server.BaseUrl() + "/echo", "GET");
    EXPECT_THROW(offline.Send(), Engine::InvalidOperation);
}

}  // namespace
