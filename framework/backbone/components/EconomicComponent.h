#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/backbone/Users.h"
#include "framework/backbone/economics/Economics.h"

namespace Zembrin::Tessel::Backbone::Users::Components {

using Economics::CurrenciesCollection;
using Economics::Currency;
using Economics::CurrencyVolume;
using Economics::EconomicAccount;
using Economics::Transaction;

class EconomicComponent;

class EconomicComponentCreator final : public UserComponentCreator {
public:
    const EconomicAccount& Account() const { return _account; }
    CurrenciesCollection* GetCurrenciesCollection() const { return _currenciesCollection; }
    const std::vector<Currency*>& FrequentIncome() const { return _frequentIncome; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_account", self._account);
        v.Field("_currenciesCollection", self._currenciesCollection);
        v.Field("_frequentIncome", self._frequentIncome);
    }

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    EconomicAccount _account;  // the template: starting balances
    CurrenciesCollection* _currenciesCollection = nullptr;
    // Currencies that come in a little at a time, all the time (juice, with
    // every berry and every minion's load): a deposit of one waits for the
    // profile's periodic save. Every other change of a balance (a purchase,
    // an exchange, a gift) is progress, written at the end of its frame.
    std::vector<Currency*> _frequentIncome;
};

// The player's balances: an account copied from the creator's template.
// Every income and purchase of the game is processed here.
class EconomicComponent final : public UserComponent<EconomicComponentCreator>,
                                public Economics::IEconomicAccount {
public:
    struct EconomicComponentState {
        Economics::EconomicAccountState accountState;
        template <class Self, class V>
        static void Reflect(Self& self, V& v) {
            v.Field("accountState", self.accountState);
        }
    };

    Engine::EventView<> TransactionProcessed() { return _transactionProcessed; }
    EconomicAccount Account;

    EconomicComponent();
    ~EconomicComponent() override;

    uint32_t operator[](const Currency& currency) const override { return Account[currency]; }
    bool Contains(const Currency& currency) const override { return Account.Contains(currency); }
    bool Contains(const Id& id) const { return Account.Contains(id); }
    bool OverlapsVolume(const CurrencyVolume& volume) const override {
        return Account.OverlapsVolume(volume);
    }
    void Process(const Transaction& transaction) override;

    SerializableQueue<std::string> GetPayload() const override;
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override;

private:
    void OnModelSet();
    void Relay();
    // Whether the balances moved as progress does since the last look.
    bool MovedProgress();

    // Each currency's balance at the last look.
    std::vector<std::pair<const Currency*, uint32_t>> _seen;
    Engine::Event<> _transactionProcessed;
};

}  // namespace Zembrin::Tessel::Backbone::Users::Components

namespace Zembrin::Tessel::Backbone::Users::Rewards {

class UserReward {
public:
    virtual ~UserReward() = default;
    virtual void ApplyReward(User& user) = 0;
    // Static and empty, so it is not dispatched by kind: a reward with data declares its own
    // Reflect, which hides this one.
    template <class Self, class V>
    static void Reflect(Self&, V&) {}
};

class CurrencyReward final : public UserReward {
public:
    CurrencyReward() = default;
    explicit CurrencyReward(Economics::CurrencyVolume volume) : _currencyVolume(volume) {}
    CurrencyReward(Economics::Currency* currency, uint32_t volume)
        : _currencyVolume(currency, volume) {}

    // Shares its name with the type, so inside the class the plain name means this function and
    // the type is written with Economics::.
    const Economics::CurrencyVolume& CurrencyVolume() const { return _currencyVolume; }
    void ApplyReward(User& user) override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_currencyVolume", self._currencyVolume);
    }

private:
    Economics::CurrencyVolume _currencyVolume;
};

// Several rewards, each stored with its own kind; applied in order, and a
// failing one stops the rest.
class UserRewardsCollection final : public UserReward {
public:
    UserRewardsCollection() = default;
    explicit UserRewardsCollection(std::vector<std::shared_ptr<UserReward>> rewards)
        : _rewards(std::move(rewards)) {}

    const std::vector<std::shared_ptr<UserReward>>& InnerRewards() const { return _rewards; }
    size_t InnerRewardsCount() const { return _rewards.size(); }
    // Stores the pointer without copying the reward. It must not be null, since ApplyReward calls
    // through each entry without a test.
    void AddReward(std::shared_ptr<UserReward> reward) { _rewards.push_back(std::move(reward)); }
    void AddRewards(const std::vector<std::shared_ptr<UserReward>>& rewards) {
        _rewards.insert(_rewards.end(), rewards.begin(), rewards.end());
    }
    // Nothing is rolled back: if the second of three rewards throws, the first stays applied and
    // the third is not tried.
    void ApplyReward(User& user) override {
        for (const auto& reward : _rewards) {
            reward->ApplyReward(user);
        }
    }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_rewards", self._rewards);
    }

private:
    std::vector<std::shared_ptr<UserReward>> _rewards;
};

}  // namespace Zembrin::Tessel::Backbone::Users::Rewards
