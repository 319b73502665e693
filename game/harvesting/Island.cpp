/*
 * Finds the nearest free bush for a point and sizes the navigation crowd. OnCreate collects the
 * bushes, and Reindex then builds what the searches share: the grid, the address index and the
 * list of bushes told free. BushFreed adds to that list as bushes report themselves, while
 * AnyFreeBush and ClosestFreeBush remove stale entries from it. ClosestFreeBush weighs the told
 * bushes when they are few and otherwise walks the grid in widening rings. Both ways must give the
 * same answer, so ties are settled by list position.
 */
#include "game/harvesting/Island.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include <fmt/format.h>

#include "engine/core/Exceptions.h"
#include "engine/navigation/Navigation.h"
#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"

namespace Zembrin::Bramblewick::Island {

using Engine::Vector3;
using Harvesting::BushController;

namespace {
// Enough cells for any island, few enough to keep the grid small.
constexpr int32_t kMaxCellsASide = 128;
// The smallest side of a cell; Reindex makes cells larger on a wide island.
constexpr float kCell = 4.0f;
// Up to this many bushes told free, a search weighs those rather than walk
// the grid.
constexpr size_t kFewFree = 16;
}  // namespace

void IslandController::OnCreate() {
    bushControllers.clear();
    for (BushController* bush : Owner()->FindAllInTree<BushController>()) {
        bushControllers.emplace_back(bush);
    }
    // The list has to be complete by now, since the grid and the index store positions in it.
    Reindex();
    if (auto* surface = GetComponent<Engine::NavigationSurface>()) {
        surface->ExpectWalkers(WalkersToHold());
    }
}

int IslandController::WalkersToHold() const {
    std::vector<Engine::SceneObject*> roots;
    if (const Engine::Scene* scene = Owner()->GetScene()) {
        roots = scene->Roots();
    } else {
        // An island outside a scene counts only the walkers in its own tree.
        roots.push_back(Owner());
    }
    // Inactive ones too: what is switched off now may walk later.
    size_t walkers = 0;
    for (const Engine::SceneObject* root : roots) {
        walkers += root->FindAllInTree<Engine::NavigationAgent>(true).size();
        for (const auto* maker : root->FindAllInTree<IWalkerMaker>(true)) {
            walkers += maker->WalkersToCome();
        }
    }
    // The count is capped before the cast so that it fits an int.
    return static_cast<int>(std::min<size_t>(walkers, std::numeric_limits<int>::max()));
}

void IslandController::Reindex() {
    // Everything is emptied first. With no bushes the method returns early, and zero columns is
    // what tells ClosestFreeBush that there is no grid.
    _columns = _rows = 0;
    _cellStart.clear();
    _members.clear();
    _freed.clear();
    _told.clear();
    _indexOf.clear();
    for (uint32_t i = 0; i < bushControllers.size(); ++i) {
        if (const BushController* bush = bushControllers[i].Get()) {
            _indexOf.emplace_back(bush, i);
        }
    }
    // IndexOf does a binary search by address, which needs this order.
    std::sort(_indexOf.begin(), _indexOf.end());
    // Room for every bush told twice before a clean-up, so that telling
    // allocates nothing.
    _told.reserve(2 * bushControllers.size() + 1);
    for (const auto& bush : bushControllers) {
        if (bush) {
            _freed.push_back(bush->Freed().Add(this, &IslandController::BushFreed));
            // Bushes that are free already are entered here, as the subscription only brings those
            // freed later.
            if (IsFree(*bush)) {
                _told.emplace_back(bush.Get());
            }
        }
    }
    if (bushControllers.empty()) {
        return;
    }
    Engine::Vector2 low(std::numeric_limits<float>::max());
    Engine::Vector2 high(std::numeric_limits<float>::lowest());
    for (const auto& bush : bushControllers) {
        if (bush) {
            const Vector3 p = bush->GetTransform()->Position();
            low = glm::min(low, Engine::Vector2(p.x, p.z));
            high = glm::max(high, Engine::Vector2(p.x, p.z));
        }
    }
    // The bounds are still crossed when no reference in the list is live. The grid then becomes a
    // single empty cell at the origin.
    if (low.x > high.x) {
        low = high = Engine::Vector2(0.0f);
    }
    const Engine::Vector2 extent = high - low;
    // Dividing by one less than the limit leaves room for the extra cell added below. An extent of
    // 1270 gives cells of 10 and 127 + 1 = 128 columns; an extent of 100 keeps cells of 4 and
    // gives 26.
    _cell = std::max({kCell, extent.x / (kMaxCellsASide - 1), extent.y / (kMaxCellsASide - 1)});
    _origin = low;
    _columns = static_cast<int32_t>(extent.x / _cell) + 1;
    _rows = static_cast<int32_t>(extent.y / _cell) + 1;
    // Counted, then filled in list order: each cell's bushes stay in order.
    const auto cellOf = [this](const BushController& bush) {
        const Vector3 p = bush.GetTransform()->Position();
        const int32_t x =
            std::clamp(static_cast<int32_t>((p.x - _origin.x) / _cell), 0, _columns - 1);
        const int32_t z = std::clamp(static_cast<int32_t>((p.z - _origin.y) / _cell), 0, _rows - 1);
        return static_cast<size_t>(z * _columns + x);
    };
    // Counts are stored one place late, so that the running sum turns them into start offsets.
    // Cells holding 2, 0 and 1 bushes give 0, 2, 0, 1 and then 0, 2, 2, 3: the last cell owns the
    // members from 2 up to 3.
    _cellStart.assign(static_cast<size_t>(_columns * _rows) + 1, 0);
    for (const auto& bush : bushControllers) {
        if (bush) {
            ++_cellStart[cellOf(*bush) + 1];
        }
    }
    for (size_t i = 1; i < _cellStart.size(); ++i) {
        _cellStart[i] += _cellStart[i - 1];
    }
    _members.resize(_cellStart.back());
    // A copy of the starts serves as write positions, because _cellStart itself must stay intact
    // for the searches.
    std::vector<uint32_t> next(_cellStart.begin(), _cellStart.end() - 1);
    for (uint32_t i = 0; i < bushControllers.size(); ++i) {
        if (const BushController* bush = bushControllers[i].Get()) {
            _members[next[cellOf(*bush)]++] = i;
        }
    }
}

void IslandController::BushFreed(BushController* bush) {
    // A bush may be told more than once until this clean-up. With 10 bushes at least 21 places are
    // reserved, and at most 10 entries remain afterwards, so the list does not grow past its room.
    if (_told.size() + 1 >= _told.capacity()) {
        // Taken and eaten ones go, and each bush stays once.
        std::erase_if(_told, [](const auto& told) { return !told || !IsFree(*told); });
        // std::unique drops only neighbouring duplicates, so equal addresses are sorted together
        // first.
        std::sort(_told.begin(), _told.end(),
                  [](const auto& a, const auto& b) { return a.Get() < b.Get(); });
        _told.erase(std::unique(_told.begin(), _told.end(),
                                [](const auto& a, const auto& b) { return a.Get() == b.Get(); }),
                    _told.end());
    }
    _told.emplace_back(bush);
}

// Looks from the back and discards stale entries until a free bush turns up, so each stale entry
// is paid for once. Those further forward may still be stale.
bool IslandController::AnyFreeBush() {
    while (!_told.empty()) {
        if (const BushController* bush = _told.back().Get(); bush && IsFree(*bush)) {
            return true;
        }
        _told.pop_back();
    }
    return false;
}

uint32_t IslandController::IndexOf(const BushController* bush) const {
    const auto it = std::lower_bound(
        _indexOf.begin(), _indexOf.end(), bush,
        [](const auto& entry, const BushController* key) { return entry.first < key; });
    // A bush that was not filed gives the largest uint32_t, which callers must check before using
    // it as an index.
    return it != _indexOf.end() && it->first == bush ? it->second
                                                     : std::numeric_limits<uint32_t>::max();
}

BushController* IslandController::ClosestFreeBush(const Vector3& from,
                                                  const BushController* released) const {
    ++_searches;
    BushController* best = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    uint32_t bestIndex = std::numeric_limits<uint32_t>::max();
    const auto weigh = [&](BushController* bush, uint32_t index) {
        const float distance = glm::distance(from, bush->GetTransform()->Position());
        // The list's order settles equal distances, as a walk of it would.
        if (distance < nearest || (distance == nearest && index < bestIndex)) {
            nearest = distance;
            best = bush;
            bestIndex = index;
        }
    };
    const auto consider = [&](uint32_t index) {
        // The grid files bushes whether free or not, so each one is tested at the time of the
        // search.
        BushController* bush = bushControllers[index].Get();
        if (bush && IsFree(*bush)) {
            weigh(bush, index);
        }
    };
    if (_columns == 0) {
        return nullptr;
    }
    // Every free bush told, or is the one just let go: while those are
    // few, they are all there is to weigh.
    std::erase_if(_told, [](const auto& told) { return !told || !IsFree(*told); });
    // Duplicates may still be counted here. They can only bring on the grid walk sooner, and
    // weighing a bush twice changes nothing.
    if (_told.size() <= kFewFree) {
        for (const auto& told : _told) {
            weigh(told.Get(), IndexOf(told.Get()));
        }
        if (released && IsFree(*released)) {
            const uint32_t index = IndexOf(released);
            // A released bush that is not in the index is passed over, as its position would lie
            // beyond the list.
            if (index < bushControllers.size()) {
                weigh(bushControllers[index].Get(), index);
            }
        }
        return best;
    }
    // A point off the grid starts from the nearest edge cell.
    const int32_t cx =
        std::clamp(static_cast<int32_t>(std::floor((from.x - _origin.x) / _cell)), 0, _columns - 1);
    const int32_t cz =
        std::clamp(static_cast<int32_t>(std::floor((from.z - _origin.y) / _cell)), 0, _rows - 1);
    const auto visit = [&](int32_t x, int32_t z) {
        // Rings reach over the edge of the grid, and the cells outside it are skipped here.
        if (x < 0 || z < 0 || x >= _columns || z >= _rows) {
            return;
        }
        const size_t cell = static_cast<size_t>(z * _columns + x);
        for (uint32_t m = _cellStart[cell]; m < _cellStart[cell + 1]; ++m) {
            consider(_members[m]);
        }
    };
    // No cell is further from the centre than the longer side, so this many rings cover the whole
    // grid.
    const int32_t rings = std::max(_columns, _rows);
    for (int32_t k = 0; k <= rings; ++k) {
        // Every cell of ring k lies at least k - 1 cells away, on one axis,
        // from any point whose cell (or nearest cell) is the centre.
        if (best && nearest < static_cast<float>(k - 1) * _cell) {
            break;
        }
        if (k == 0) {
            visit(cx, cz);
            continue;
        }
        for (int32_t x = cx - k; x <= cx + k; ++x) {
            visit(x, cz - k);
            visit(x, cz + k);
        }
        // The corners belong to the two rows above, so the sides leave them out and no cell is
        // visited twice.
        for (int32_t z = cz - k + 1; z <= cz + k - 1; ++z) {
            visit(cx - k, z);
            visit(cx + k, z);
        }
    }
    return best;
}

}  // namespace Zembrin::Bramblewick::Island
