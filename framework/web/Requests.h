#pragma once

// JSON requests to a web API. A concrete request names its base address and
// path, may give a body and turns the finished answer into its result;
// sending enters it in a pool while it is in flight, so that the interface
// can tell whether anything is still under way.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/web/WebRequest.h"

namespace Zembrin::Tessel::Web {

class RequestsPool;

class IRequestBase {
public:
    virtual ~IRequestBase() = default;
    virtual void SetPool(RequestsPool* pool) = 0;
    virtual Engine::EventView<> OnComplete() = 0;
    virtual const std::shared_ptr<Engine::WebRequest>& InnerRequest() const = 0;
    virtual const Engine::WebSendOperation& SendingOperation() const = 0;
};

template <class TResponse>
class IRequest : public IRequestBase {
public:
    virtual Engine::Task<TResponse> Send() = 0;
};

// The requests in flight, by identity; it owns none of them. Going (with
// the handler that owns it), it cancels them: their web requests are
// disposed and the flows awaiting them wake cancelled, so that no answer
// reaches a handler that is gone.
class RequestsPool {
public:
    RequestsPool() = default;
    ~RequestsPool();
    RequestsPool(const RequestsPool&) = delete;
    RequestsPool& operator=(const RequestsPool&) = delete;

    // Raised after every add and every remove.
    Engine::EventView<> RequestsAmountChanged() { return _requestsAmountChanged; }

    void AddRequest(IRequestBase* request);
    // Removes the first entry of it, if any, and tells either way.
    void RemoveRequest(IRequestBase* request);
    bool IsEmpty() const { return _requests.empty(); }
    bool Contains(const IRequestBase* request) const;
    // Reads as expired once the pool is gone.
    std::weak_ptr<const void> Lifetime() const { return _lifetime; }

private:
    std::vector<IRequestBase*> _requests;
    std::shared_ptr<const void> _lifetime = std::make_shared<int>(0);
    Engine::Event<> _requestsAmountChanged;
};

class ExtensionMethods {
public:
    // Makes the send awaitable: a completion source that the operation's
    // completion completes. A send that never completes (its request let
    // go, the client stopped) lets the source go, and the awaiting flow
    // wakes cancelled.
    static Engine::CompletionSource<>::Awaiter GetAwaiter(
        const Engine::WebSendOperation& operation);
};

namespace Detail {
// The address as the log may show it: no user information, query or fragment.
std::string UrlForLog(const std::string& url);
}  // namespace Detail

template <class TResponse>
class Request : public IRequest<TResponse>,
                public std::enable_shared_from_this<Request<TResponse>> {
public:
    // Raised with the web request once the answer is turned into the
    // result, before the web request is disposed.
    Engine::EventView<Engine::WebRequest&> RespondDisposing() { return _respondDisposing; }

    // Sends once. Transport failures and error codes are answers too; what
    // they mean is FormatResponse's to say. Whatever fails after the request
    // joined its pool (the result's formatting, a cancelled wait) takes it
    // out of the pool and disposes its web request before the failure goes on.
    Engine::Task<TResponse> Send() override;

    void SetPool(RequestsPool* pool) override {
        Pool = pool;
        _poolLifetime = pool ? pool->Lifetime() : std::weak_ptr<const void>();
    }
    Engine::EventView<> OnComplete() override { return _onComplete; }
    const std::shared_ptr<Engine::WebRequest>& InnerRequest() const override {
        return _innerRequest;
    }
    const Engine::WebSendOperation& SendingOperation() const override { return _sendingOperation; }

    int64_t ResponseCode() const { return _innerRequest ? _innerRequest->ResponseCode() : 0; }
    std::string ApiUrl() const { return ApiBaseUrl() + ConcreteUrlPart(); }

protected:
    virtual std::string ApiBaseUrl() const = 0;
    virtual std::string ConcreteUrlPart() const = 0;
    virtual std::string HttpVerb() const { return "POST"; }
    virtual std::string CreateRequestBody() const { return {}; }
    virtual void ApplyHeaders(Engine::WebRequest& request) const {
        request.SetRequestHeader("content-type", "application/json");
    }
    virtual std::shared_ptr<Engine::WebRequest> CreateRequest();
    // Reads the answer from InnerRequest().
    virtual TResponse FormatResponse() = 0;
    virtual TResponse HandleResponse(Engine::WebRequest& response);

    RequestsPool* Pool = nullptr;

private:
    void LogOutcome() const;
    // Out of the pool if it is still there, its web request disposed.
    void Abandon();

    std::shared_ptr<Engine::WebRequest> _innerRequest;
    Engine::WebSendOperation _sendingOperation;
    Engine::Event<> _onComplete;
    std::weak_ptr<const void> _poolLifetime;
    Engine::Event<Engine::WebRequest&> _respondDisposing;
};

template <class TResponse>
std::shared_ptr<Engine::WebRequest> Request<TResponse>::CreateRequest() {
    // The body's text is UTF-8 already: its bytes go as they are.
    Engine::WebUpload upload{CreateRequestBody(), "application/json"};
    auto request = std::make_shared<Engine::WebRequest>(ApiUrl(), HttpVerb());
    if (HttpVerb() != "GET") {
        request->SetUpload(std::move(upload));
    }
    request->SetDownload({});
    ApplyHeaders(*request);
    return request;
}

template <class TResponse>
Engine::Task<TResponse> Request<TResponse>::Send() {
    // Whoever holds the request may let go of it while it is in flight.
    const auto keepAlive = this->weak_from_this().lock();
    if (!Pool) {
        throw Engine::NullReference(
            "The request has no pool: make it with a requests handler or give it one with "
            "SetPool before sending");
    }
    if (_poolLifetime.expired()) {
        throw Engine::InvalidOperation(
            "The request's pool is gone with the requests handler that made it");
    }
    if (_innerRequest) {
        throw Engine::InvalidOperation("A request is sent once");
    }
    _innerRequest = CreateRequest();
    try {
        Pool->AddRequest(this);
        _sendingOperation = _innerRequest->Send();
        co_await ExtensionMethods::GetAwaiter(_sendingOperation);
        LogOutcome();
        co_return HandleResponse(*_innerRequest);
    } catch (...) {
        Abandon();
        throw;
    }
}

template <class TResponse>
TResponse Request<TResponse>::HandleResponse(Engine::WebRequest& response) {
    TResponse result = FormatResponse();
    _respondDisposing.Raise(response);
    if (Pool) {
        Pool->RemoveRequest(this);
    }
    _onComplete.Raise();
    response.Dispose();
    return result;
}

template <class TResponse>
void Request<TResponse>::LogOutcome() const {
    Engine::Log::Message(std::to_string(_innerRequest->ResponseCode()));
    Engine::Log::Message(Detail::UrlForLog(ApiUrl()));
    Engine::Log::Message(_innerRequest->Error());
}

template <class TResponse>
void Request<TResponse>::Abandon() {
    if (Pool && Pool->Contains(this)) {
        Pool->RemoveRequest(this);
    }
    if (_innerRequest) {
        _innerRequest->Dispose();
    }
}

// The answer's code and web request, for concrete result types.
class IResponse {
public:
    virtual ~IResponse() = default;
    virtual int64_t ResponseCode() const = 0;
};

template <class TRequest>
class Response : public IResponse {
public:
    Response() = default;
    explicit Response(const TRequest& request)
        : _responseCode(request.InnerRequest() ? request.InnerRequest()->ResponseCode() : 0),
          _request(request.InnerRequest()) {}

    int64_t ResponseCode() const override { return _responseCode; }
    // Disposed once the send is handled; its code and error stay readable.
    const std::shared_ptr<Engine::WebRequest>& Request() const { return _request; }

private:
    int64_t _responseCode = 0;
    std::shared_ptr<Engine::WebRequest> _request;
};

// An editor-configured asset that owns one pool and makes requests bound to
// it, for the data store it serves.
template <class TDataVault>
class RequestsHandler : public Engine::Asset {
public:
    RequestsPool CurrentRequestsPool;
    // Nothing in the library sets it; concrete handlers may.
    bool IsInitialized = false;

    virtual TDataVault& Vault() = 0;

    template <class TRequest>
    std::shared_ptr<TRequest> CreateRequest() {
        auto request = std::make_shared<TRequest>();
        request->SetPool(&CurrentRequestsPool);
        return request;
    }
};

}  // namespace Zembrin::Tessel::Web
