#include "framework/web/Requests.h"

#include <algorithm>

namespace Zembrin::Tessel::Web {

RequestsPool::~RequestsPool() {
    _lifetime.reset();
    // Each is let go of the pool first: cancelled, its flow leaves without
    // looking for it here.
    const std::vector<IRequestBase*> inFlight = std::move(_requests);
    for (IRequestBase* request : inFlight) {
        request->SetPool(nullptr);
    }
    for (IRequestBase* request : inFlight) {
        if (const auto& web = request->InnerRequest()) {
            web->Dispose();
        }
    }
}

void RequestsPool::AddRequest(IRequestBase* request) {
    _requests.push_back(request);
    _requestsAmountChanged.Raise();
}

void RequestsPool::RemoveRequest(IRequestBase* request) {
    auto it = std::find(_requests.begin(), _requests.end(), request);
    if (it != _requests.end()) {
        _requests.erase(it);
    }
    _requestsAmountChanged.Raise();
}

bool RequestsPool::Contains(const IRequestBase* request) const {
    return std::find(_requests.begin(), _requests.end(), request) != _requests.end();
}

Engine::CompletionSource<>::Awaiter ExtensionMethods::GetAwaiter(
    const Engine::WebSendOperation& operation) {
    auto source = std::make_shared<Engine::CompletionSource<>>();
    // An operation already done completes the source here, so the wait doesn't depend on a
    // completion event that may have passed.
    if (operation.IsDone()) {
        source->TryComplete();
    } else {
        // The operation's handlers keep the source for as long as it can complete.
        operation.Completed() += Engine::Delegate<>::Kept([source] { source->TryComplete(); });
    }
    return source->operator co_await();
}

namespace Detail {

std::string UrlForLog(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
    // User information ends at the authority's last '@'.
    const size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    const size_t hostStart = at != std::string::npos && at >= authority ? at + 1 : authority;
    const size_t end = std::min(url.find_first_of("?#", authorityEnd), url.size());
    return url.substr(0, authority) + url.substr(hostStart, end - hostStart);
}

}  // namespace Detail

}  // namespace Zembrin::Tessel::Web
