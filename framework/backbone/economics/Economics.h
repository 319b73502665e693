/*
 * Models balances as a list of single-currency accounts changed by transactions. A transaction
 * joins a direction with an amount of one currency, and starts out pending. EconomicAccount picks
 * the account that holds the currency and passes it a copy, so results travel back through shared
 * handlers or an exception, not through the caller's object. The state structs mirror the accounts
 * with ids in place of pointers, and GetState and SetState hand the work to their Copy and Paste.
 * Currencies are held as plain pointers and must outlive the accounts and transactions that name
 * them.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "framework/backbone/Content.h"
#include "framework/backbone/Saving.h"

namespace Zembrin::Tessel::Economics {

using Backbone::Id;
using Backbone::IdentifiedAsset;
using Backbone::IdentifiedAssetTable;

// A currency: gold (the coins) or juice. Its identity is its Id.
class Currency final : public IdentifiedAsset {
public:
    const std::string& Icon() const { return _icon; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_icon", self._icon);
    }

private:
    std::string _icon;  // the path of its picture
};

class CurrenciesCollection final : public IdentifiedAssetTable<Currency> {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        AssetTable::Reflect(self, v);
    }
};

// An amount of one currency, as prices and rewards write it.
struct CurrencyVolume {
    // May be null: OverlapsVolume then answers false, and EconomicAccount::Process fails before
    // any lookup.
    Currency* currency = nullptr;
    uint32_t Volume = 0;

    CurrencyVolume() = default;
    CurrencyVolume(Currency* c, uint32_t volume) : currency(c), Volume(volume) {}
    Currency* GetCurrency() const { return currency; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("Currency", self.currency);
        v.Field("Volume", self.Volume);
    }
};

// A further kind would need its own branches: ProcessInPlace adds for whatever is not Withdraw,
// while CanProcessSuccessful tests whatever is not Deposit as a payment.
enum class TransactionKind : int32_t { Withdraw = 0, Deposit = 1 };
// Pending is the starting point, left once for one of the other two; SetStatus refuses every other
// step.
enum class TransactionStatus : int32_t { Pending = 0, Succeed = 1, Failed = 2 };

// Offers no way to change the status, so code given only this interface can watch a transaction
// but not complete it.
class ITransaction {
public:
    virtual ~ITransaction() = default;
    virtual TransactionKind Kind() const = 0;
    virtual bool IsWithdraw() const = 0;
    virtual bool IsDeposit() const = 0;
    virtual TransactionStatus Status() const = 0;
    virtual bool IsPending() const = 0;
    virtual bool IsCompleted() const = 0;
    virtual bool IsSucceed() const = 0;
    virtual bool IsFailed() const = 0;
};

// A change of one balance, passed by value. Its handlers are shared by the
// copies; its status is set on the copy an account works on.
class Transaction final : public ITransaction {
public:
    // SetStatus raises this one first, then exactly one of the two below.
    Engine::EventView<TransactionStatus> StatusChanged() { return _statusChanged; }
    Engine::EventView<> Succeed() { return _succeed; }
    Engine::EventView<> Failed() { return _failed; }

    // The shorter constructors all end up here, with empty events for the handlers they were not
    // given.
    Transaction(TransactionKind kind, CurrencyVolume content,
                Engine::Event<TransactionStatus> statusChanged, Engine::Event<> succeed,
                Engine::Event<> failed);
    Transaction(TransactionKind kind, CurrencyVolume volume, Engine::Event<> onSucceed,
                Engine::Event<> onFailed);
    Transaction(TransactionKind kind, CurrencyVolume volume,
                Engine::Event<TransactionStatus> statusChanged);
    Transaction(TransactionKind kind, CurrencyVolume volume);
    Transaction(TransactionKind kind, Currency* currency, uint32_t volume);
    // Copies share the handlers of the original.
    Transaction(const Transaction& other)
        : _statusChanged(other._statusChanged.Share()),
          _succeed(other._succeed.Share()),
          _failed(other._failed.Share()),
          _content(other._content),
          _kind(other._kind),
          _status(other._status) {}
    // Goes through the copy constructor so that assignment shares the handlers too. Moving the
    // temporary in selects the defaulted move assignment, so this does not call itself, and
    // assigning an object to itself works.
    Transaction& operator=(const Transaction& other) {
        Transaction copy(other);
        return *this = std::move(copy);
    }
    Transaction(Transaction&&) = default;
    Transaction& operator=(Transaction&&) = default;

    const CurrencyVolume& Content() const { return _content; }
    TransactionKind Kind() const override { return _kind; }
    bool IsWithdraw() const override { return _kind == TransactionKind::Withdraw; }
    bool IsDeposit() const override { return _kind == TransactionKind::Deposit; }
    TransactionStatus Status() const override { return _status; }
    bool IsPending() const override { return _status == TransactionStatus::Pending; }
    bool IsCompleted() const override { return _status != TransactionStatus::Pending; }
    bool IsSucceed() const override { return _status == TransactionStatus::Succeed; }
    bool IsFailed() const override { return _status == TransactionStatus::Failed; }

    // Accepts Succeed or Failed, once. Pending, or a second call, throws OperationCancelled and
    // leaves the status as it was.
    void SetStatus(TransactionStatus status);
    void MarkAsSucceed() { SetStatus(TransactionStatus::Succeed); }
    void MarkAsFailed() { SetStatus(TransactionStatus::Failed); }

private:
    Engine::Event<TransactionStatus> _statusChanged;
    Engine::Event<> _succeed;
    Engine::Event<> _failed;
    CurrencyVolume _content;
    TransactionKind _kind;
    // Copied along with the rest, so a copy of a completed transaction is completed as well and
    // accounts refuse it.
    TransactionStatus _status = TransactionStatus::Pending;
};

class CurrencyAccount;

// Names its currency by id, since a pointer would mean nothing in a later run.
struct CurrencyAccountState final : Backbone::IState<CurrencyAccount, CurrenciesCollection> {
    Id currencyId;
    uint32_t amount = 0;

    CurrencyAccountState() = default;
    CurrencyAccountState(Id id, uint32_t value) : currencyId(std::move(id)), amount(value) {}

    void Copy(const CurrencyAccount& account) override;
    // "Identifiers mismatch" for a record of another currency.
    CurrencyAccount& Paste(CurrencyAccount& account,
                           CurrenciesCollection* currencies) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("currencyId", self.currencyId);
        v.Field("amount", self.amount);
    }
};

class ICurrencyAccount {
public:
    virtual ~ICurrencyAccount() = default;
    virtual uint32_t Amount() const = 0;
    virtual Currency* GetCurrency() const = 0;
    virtual bool CanPay(const CurrencyVolume& volume) const = 0;
    virtual bool CanProcessSuccessful(const Transaction& transaction) const = 0;
    // Taken by value: the caller's transaction keeps its own status and can be processed again.
    virtual void Process(Transaction transaction) = 0;
};

// The balance of one currency.
class CurrencyAccount final
    : public ICurrencyAccount,
      public Backbone::IMemento<CurrencyAccount, CurrencyAccountState, CurrenciesCollection> {
public:
    using State = CurrencyAccountState;

    Engine::EventView<> AmountChanged() { return _amountChanged; }

    CurrencyAccount() = default;
    CurrencyAccount(Currency* currency, uint32_t amount) : _currency(currency), _amount(amount) {}
    explicit CurrencyAccount(const CurrencyVolume& volume)
        : _currency(volume.currency), _amount(volume.Volume) {}
    // A copy is a balance of its own: nobody listens to it yet.
    CurrencyAccount(const CurrencyAccount& other)
        : _currency(other._currency), _amount(other._amount) {}
    // Leaves _amountChanged alone: the target keeps its own listeners, and they are not told of
    // the new amount.
    CurrencyAccount& operator=(const CurrencyAccount& other) {
        _currency = other._currency;
        _amount = other._amount;
        return *this;
    }
    // Unlike a copy, a move takes the event along, so listeners stay with an account while
    // EconomicAccount::Process takes it out and puts it back.
    CurrencyAccount(CurrencyAccount&&) = default;
    CurrencyAccount& operator=(CurrencyAccount&&) = default;

    uint32_t Amount() const override { return _amount; }
    Currency* GetCurrency() const override { return _currency; }
    // The balance may be spent to the last unit: 10 pays 10 and leaves 0.
    bool CanPay(const CurrencyVolume& volume) const override;
    // Pending, and a deposit that the balance can take or a withdraw it can pay.
    bool CanProcessSuccessful(const Transaction& transaction) const override;
    void Process(Transaction transaction) override;
    // Processes a copy the caller can read back.
    void ProcessInPlace(Transaction& transaction);

    CurrencyAccountState GetState() const override;
    void SetState(const CurrencyAccountState& state, CurrenciesCollection* currencies) override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_currency", self._currency);
        v.Field("_amount", self._amount);
    }

private:
    // Lets Copy and Paste read and write the balance directly, past the transaction checks.
    friend struct CurrencyAccountState;
    Currency* _currency = nullptr;
    // Stays between 0 and 4294967295, as both directions are checked before the arithmetic.
    uint32_t _amount = 0;
    Engine::Event<> _amountChanged;
};

class EconomicAccount;

struct EconomicAccountState final : Backbone::IState<EconomicAccount, CurrenciesCollection> {
    // The held accounts in list order, followed by the records kept for currencies that are not
    // held.
    std::vector<CurrencyAccountState> accountStates;

    void Copy(const EconomicAccount& account) override;
    // Accounts without a record keep their balance, and when two records share an id the later one
    // stands.
    EconomicAccount& Paste(EconomicAccount& account,
                           CurrenciesCollection* currencies) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("accountStates", self.accountStates);
    }
};

class IEconomicAccount {
public:
    virtual ~IEconomicAccount() = default;
    // Fails for a currency that is not held; ask Contains first.
    virtual uint32_t operator[](const Currency& currency) const = 0;
    virtual void Process(const Transaction& transaction) = 0;
    virtual bool Contains(const Currency& currency) const = 0;
    virtual bool OverlapsVolume(const CurrencyVolume& volume) const = 0;
};

// An ordered set of currency accounts. A processed account moves to the end
// of the list; saved records of currencies it does not hold are kept.
class EconomicAccount final
    : public IEconomicAccount,
      public Backbone::IMemento<EconomicAccount, EconomicAccountState, CurrenciesCollection> {
public:
    using State = EconomicAccountState;

    // Raised after the account is back in the list, and during a load once for each record that
    // finds its account.
    Engine::EventView<> TransactionProcessed() { return _transactionProcessed; }

    EconomicAccount() = default;
    // Give each currency one account: duplicates are not merged, and lookups stop at the first.
    explicit EconomicAccount(std::vector<CurrencyAccount> accounts)
        : _accounts(std::move(accounts)) {}
    // A copy is an account of its own: nobody listens to it yet.
    EconomicAccount(const EconomicAccount& other)
        : _accounts(other._accounts), _unusedStates(other._unusedStates) {}
    // Replaces the balances and kept records without raising TransactionProcessed; this object's
    // own event stays as it is.
    EconomicAccount& operator=(const EconomicAccount& other) {
        _accounts = other._accounts;
        _unusedStates = other._unusedStates;
        return *this;
    }
    EconomicAccount(EconomicAccount&&) = default;
    EconomicAccount& operator=(EconomicAccount&&) = default;

    uint32_t operator[](const Currency& currency) const override;
    // The reference points into the list, which Process erases from and appends to, so do not keep
    // it across a transaction.
    const CurrencyAccount& At(const Id& id) const;
    // Replaces an account already held, and fails rather than adding one. Pass an account of the
    // same currency, as later lookups go by the currency it carries. No event is raised here;
    // Restore adds that.
    void Set(const Id& id, CurrencyAccount account);
    bool Contains(const Id& id) const;
    bool Contains(const Currency& currency) const override;
    bool OverlapsVolume(const CurrencyVolume& volume) const override;
    void Process(const Transaction& transaction) override;
    // The result also carries the saved records of currencies not held, but no listeners.
    EconomicAccount CopyAccount(CurrenciesCollection* currencies) const;

    EconomicAccountState GetState() const override;
    void SetState(const EconomicAccountState& state, CurrenciesCollection* currencies) override;

    const std::vector<CurrencyAccount>& Accounts() const { return _accounts; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_accounts", self._accounts);
    }

private:
    friend struct EconomicAccountState;
    size_t IndexOf(const Id& id) const;
    // A saved balance put back: its listeners hear it as a processed change.
    void Restore(const Id& id, CurrencyAccount account);

    std::vector<CurrencyAccount> _accounts;
    // Replaced as a whole by each load and written out again by each save.
    std::vector<CurrencyAccountState> _unusedStates;
    Engine::Event<> _transactionProcessed;
};

}  // namespace Zembrin::Tessel::Economics
