#include "framework/backbone/economics/RegisterEconomicsTypes.h"

#include "engine/assets/Registration.h"
#include "framework/backbone/Content.h"
#include "framework/backbone/economics/Economics.h"

namespace Zembrin::Tessel::Backbone {

void RegisterEconomicsTypes() {
    using namespace Economics;
    Engine::Register<Currency, Engine::Asset>("Currency");
    Engine::Register<CurrenciesCollection, Engine::Asset>("CurrenciesCollection");
    // The content table is the backbone's, but its file names the currencies.
    Engine::Register<Backbone::ContentTable, Engine::Asset>("ContentTable");
}

}  // namespace Zembrin::Tessel::Backbone
