/*
 * Builds content through the concrete creator's hook, then links it to that creator; also throws
 * for failed lookups.
 */
#include "framework/backbone/Content.h"

namespace Zembrin::Tessel::Backbone {

std::shared_ptr<IContent> Creator::Create() {
    std::shared_ptr<IContent> content = CreateConcreteInstance();
    content->SetModel(this);
    return content;
}

void FailNoMatchingElement() {
    throw Engine::InvalidOperation("Sequence contains no matching element");
}

}  // namespace Zembrin::Tessel::Backbone
