/*
 * Moves currency in and out of accounts and turns whole accounts into saved records and back. A
 * transaction enters through EconomicAccount::Process, which finds the account by currency id,
 * asks whether it can succeed, and lets that account change its balance and complete a copy of the
 * transaction. Completion happens once and raises the handlers that the copies share. Refusals are
 * thrown as OperationCancelled, and unknown currencies end in FailNoMatchingElement. Saving goes
 * through Copy and loading through Paste, which match balances by id and set aside records whose
 * currency is not held.
 */
#include "framework/backbone/economics/Economics.h"

#include <limits>

#include "framework/backbone/Content.h"

namespace Zembrin::Tessel::Economics {

namespace {
// Throws, so nothing after a call runs; callers that must mark a transaction as failed do it
// first.
[[noreturn]] void Cancel(const char* message) {
    throw Engine::OperationCancelled(message);
}

// Compares against the room left instead of adding first, because the sum itself could wrap. With
// a balance of 4294967290 the room is 5, so a deposit of 5 fits and one of 6 does not.
bool DepositFits(uint32_t amount, uint32_t volume) {
    return volume <= std::numeric_limits<uint32_t>::max() - amount;
}
}  // namespace

Transaction::Transaction(TransactionKind kind, CurrencyVolume content,
                         Engine::Event<TransactionStatus> statusChanged, Engine::Event<> succeed,
                         Engine::Event<> failed)
    : _statusChanged(std::move(statusChanged)),
      _succeed(std::move(succeed)),
      _failed(std::move(failed)),
      _content(content),
      _kind(kind) {}

Transaction::Transaction(TransactionKind kind, CurrencyVolume volume, Engine::Event<> onSucceed,
                         Engine::Event<> onFailed)
    : Transaction(kind, volume, {}, std::move(onSucceed), std::move(onFailed)) {}

Transaction::Transaction(TransactionKind kind, CurrencyVolume volume,
                         Engine::Event<TransactionStatus> statusChanged)
    : Transaction(kind, volume, std::move(statusChanged), {}, {}) {}

Transaction::Transaction(TransactionKind kind, CurrencyVolume volume)
    : Transaction(kind, volume, {}, {}, {}) {}

Transaction::Transaction(TransactionKind kind, Currency* currency, uint32_t volume)
    : Transaction(kind, CurrencyVolume(currency, volume)) {}

void Transaction::SetStatus(TransactionStatus status) {
    if (status == TransactionStatus::Pending) {
        Cancel("Transaction can not be marked as Pending");
    }
    if (_status != TransactionStatus::Pending) {
        Cancel("Transaction is completed");
    }
    // Stored before any event is raised, so a handler sees the final status, and one that tries to
    // set it again is refused as completed.
    _status = status;
    _statusChanged.Raise(status);
    if (_status == TransactionStatus::Succeed) {
        _succeed.Raise();
    } else {
        _failed.Raise();
    }
}

bool CurrencyAccount::CanPay(const CurrencyVolume& volume) const {
    // Currencies are compared by address here, while EconomicAccount looks them up by id.
    return volume.currency == _currency && _amount >= volume.Volume;
}

bool CurrencyAccount::CanProcessSuccessful(const Transaction& transaction) const {
    if (!transaction.IsPending()) {
        return false;
    }
    if (transaction.IsDeposit()) {
        // A deposit past the largest balance is refused, never wrapped round.
        return transaction.Content().currency != _currency ||
               DepositFits(_amount, transaction.Content().Volume);
    }
    return CanPay(transaction.Content());
}

void CurrencyAccount::Process(Transaction transaction) {
    ProcessInPlace(transaction);
}

void CurrencyAccount::ProcessInPlace(Transaction& transaction) {
    const uint32_t volume = transaction.Content().Volume;
    if (transaction.Content().currency != _currency) {
        // Each failure is marked before the throw: the failed handlers run first, then the caller
        // gets the exception.
        transaction.MarkAsFailed();
        Cancel("Transaction currency mismatch");
    }
    if (!transaction.IsPending()) {
        Cancel("Transaction is already completed");
    }
    if (transaction.IsWithdraw()) {
        // Checked before subtracting, as an unsigned balance of 5 less 6 would wrap to 4294967295.
        if (_amount < volume) {
            transaction.MarkAsFailed();
            Cancel("Insufficient funds");
        }
        _amount -= volume;
    } else {
        if (!DepositFits(_amount, volume)) {
            transaction.MarkAsFailed();
            Cancel("Balance limit reached");
        }
        _amount += volume;
    }
    // The balance has already changed when the success handlers run. Withdrawing 30 from 100
    // stores 70, raises the transaction's events, and only then raises AmountChanged.
    transaction.MarkAsSucceed();
    _amountChanged.Raise();
}

CurrencyAccountState CurrencyAccount::GetState() const {
    CurrencyAccountState state;
    state.Copy(*this);
    return state;
}

void CurrencyAccount::SetState(const CurrencyAccountState& state,
                               CurrenciesCollection* currencies) {
    state.Paste(*this, currencies);
}

void CurrencyAccountState::Copy(const CurrencyAccount& account) {
    // An account without a currency is recorded under a default Id, and Paste applies the same
    // rule when it compares.
    currencyId = account._currency ? account._currency->GetId() : Id();
    amount = account._amount;
}

CurrencyAccount& CurrencyAccountState::Paste(CurrencyAccount& account,
                                             CurrenciesCollection*) const {
    const Id held = account._currency ? account._currency->GetId() : Id();
    if (held != currencyId) {
        Cancel("Identifiers mismatch");
    }
    // Written straight into the field, so AmountChanged is not raised by a load.
    account._amount = amount;
    return account;
}

size_t EconomicAccount::IndexOf(const Id& id) const {
    for (size_t i = 0; i < _accounts.size(); ++i) {
        const Currency* currency = _accounts[i].GetCurrency();
        // Accounts without a currency are passed over, and the first match wins.
        if (currency && currency->GetId() == id) {
            return i;
        }
    }
    Backbone::FailNoMatchingElement();
}

const CurrencyAccount& EconomicAccount::At(const Id& id) const {
    return _accounts[IndexOf(id)];
}

void EconomicAccount::Set(const Id& id, CurrencyAccount account) {
    _accounts[IndexOf(id)] = std::move(account);
}

uint32_t EconomicAccount::operator[](const Currency& currency) const {
    return At(currency.GetId()).Amount();
}

bool EconomicAccount::Contains(const Id& id) const {
    for (const auto& account : _accounts) {
        if (account.GetCurrency() && account.GetCurrency()->GetId() == id) {
            return true;
        }
    }
    return false;
}

bool EconomicAccount::Contains(const Currency& currency) const {
    return Contains(currency.GetId());
}

bool EconomicAccount::OverlapsVolume(const CurrencyVolume& volume) const {
    // Contains has to come first, because the index operator fails for a currency that is not
    // held.
    if (!volume.currency || !Contains(*volume.currency)) {
        return false;
    }
    return (*this)[*volume.currency] >= volume.Volume;
}

void EconomicAccount::Process(const Transaction& transaction) {
    if (!transaction.Content().currency) {
        Backbone::FailNoMatchingElement();
    }
    const size_t index = IndexOf(transaction.Content().currency->GetId());
    // A refusal here leaves the list untouched and raises no handler; the exception is the only
    // sign of it.
    if (!_accounts[index].CanProcessSuccessful(transaction)) {
        Cancel("Transaction can not be proceed successful");
    }
    // Taken out, processed, put back last: the list follows the latest transactions.
    CurrencyAccount account = std::move(_accounts[index]);
    // The index still names the slot just moved from, so this must run before anything else
    // changes the list. Processing gold in a list of gold, juice leaves juice, gold.
    _accounts.erase(_accounts.begin() + static_cast<std::ptrdiff_t>(index));
    // The status is set on this copy, so the caller's transaction stays Pending while its shared
    // handlers still hear the result.
    Transaction copy = transaction;
    try {
        account.ProcessInPlace(copy);
    } catch (...) {
        // Without this the currency would vanish from the list after a failure. It returns at the
        // end, and TransactionProcessed is not raised.
        _accounts.push_back(std::move(account));
        throw;
    }
    _accounts.push_back(std::move(account));
    _transactionProcessed.Raise();
}

void EconomicAccount::Restore(const Id& id, CurrencyAccount account) {
    Set(id, std::move(account));
    _transactionProcessed.Raise();
}

EconomicAccount EconomicAccount::CopyAccount(CurrenciesCollection* currencies) const {
    const EconomicAccountState state = GetState();
    EconomicAccount copy;
    for (const auto& account : _accounts) {
        copy._accounts.emplace_back(account.GetCurrency(), account.Amount());
    }
    // The balances are already copied; pasting the state also brings over the records of
    // currencies not held.
    copy.SetState(state, currencies);
    return copy;
}

EconomicAccountState EconomicAccount::GetState() const {
    EconomicAccountState state;
    state.Copy(*this);
    return state;
}

void EconomicAccount::SetState(const EconomicAccountState& state,
                               CurrenciesCollection* currencies) {
    state.Paste(*this, currencies);
}

void EconomicAccountState::Copy(const EconomicAccount& account) {
    accountStates.clear();
    for (const auto& held : account._accounts) {
        accountStates.push_back(held.GetState());
    }
    // Kept records go out again with the live ones, so loading and saving does not drop them.
    accountStates.insert(accountStates.end(), account._unusedStates.begin(),
                         account._unusedStates.end());
}

EconomicAccount& EconomicAccountState::Paste(EconomicAccount& account,
                                             CurrenciesCollection* currencies) const {
    // Gathered apart and stored after the loop, replacing the earlier leftovers. With only gold
    // held, records of gold 50 and juice 7 set gold to 50 and keep juice 7 here for the next save.
    std::vector<CurrencyAccountState> unmatched;
    for (const auto& record : accountStates) {
        if (account.Contains(record.currencyId)) {
            // The record is applied to a copy, which then replaces the account in its place, so a
            // load does not reorder the list.
            CurrencyAccount held = account.At(record.currencyId);
            record.Paste(held, currencies);
            account.Restore(record.currencyId, std::move(held));
        } else {
            unmatched.push_back(record);
        }
    }
    account._unusedStates = std::move(unmatched);
    return account;
}

}  // namespace Zembrin::Tessel::Economics
