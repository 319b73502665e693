/*
 * Pins the field kind that each C++ type maps to, so that code which branches on kinds keeps
 * treating a type the same way. The mapping is checked by static_asserts, so a changed kind stops
 * the build instead of failing a run. The one test that runs covers lists of flags, whose elements
 * cannot be handed out by reference like those of other vectors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetLoading.h"
#include "engine/assets/Template.h"
#include "engine/objects/Object.h"
#include "engine/objects/SceneObject.h"
#include "engine/reflection/FieldKinds.h"
#include "engine/ui/Button.h"
#include "tests/support/RegisterTestTypes.h"

namespace {

using Engine::FieldKind;
using Engine::KindOf;

enum class Shade { Light, Dark };

// Each type once, with the kind every visitor sees; the kinds of the higher
// layers come from their own specialisations.
static_assert(KindOf<bool> == FieldKind::Flag);
static_assert(KindOf<const bool> == FieldKind::Flag);
static_assert(KindOf<int32_t> == FieldKind::Number);
static_assert(KindOf<double> == FieldKind::Number);
static_assert(KindOf<char> == FieldKind::None);
static_assert(KindOf<Shade> == FieldKind::Enum);
static_assert(KindOf<std::string> == FieldKind::Text);
static_assert(KindOf<std::optional<std::string>> == FieldKind::OptionalText);
static_assert(KindOf<Engine::Vector3> == FieldKind::Vector);
// Vector2 and Vector3 share the Vector kind, so the count tells them apart.
static_assert(Engine::FieldTraits<Engine::Vector2>::count == 2);
static_assert(KindOf<Engine::Quaternion> == FieldKind::Rotation);
static_assert(KindOf<Engine::Color> == FieldKind::Colour);
static_assert(KindOf<std::vector<bool>> == FieldKind::List);
static_assert(KindOf<std::vector<Testing::Coin*>> == FieldKind::List);
static_assert(KindOf<Testing::CoinReward> == FieldKind::Record);
static_assert(KindOf<Engine::AssetAddress> == FieldKind::Wrapped);
static_assert(KindOf<Testing::Coin*> == FieldKind::AssetRef);
static_assert(KindOf<Engine::Template*> == FieldKind::Template);
static_assert(KindOf<Engine::Ref<Engine::SceneObject>> == FieldKind::ObjectRef);
static_assert(KindOf<std::shared_ptr<Testing::Reward>> == FieldKind::Polymorphic);
// A list of shared pointers to a reflected base gets a kind of its own, while the list of plain
// asset pointers above stays a List.
static_assert(KindOf<std::vector<std::shared_ptr<Testing::Reward>>> == FieldKind::PolymorphicList);
static_assert(KindOf<Engine::EventBindings<Engine::Button>> == FieldKind::Binding);
static_assert(KindOf<int*> == FieldKind::None);  // only assets are named by pointer

TEST(FieldKinds, FlagsInAListAreHandedOverAndWrittenBack) {
    std::vector<bool> flags = {true, false, true};
    // std::vector<bool> packs its flags and has no bool& to give, so the callback works on a
    // separate bool that must be stored back after the call. Without that the flips would be lost.
    Engine::ForEachElement(flags, [](bool& flag, size_t) { flag = !flag; });
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false}));
    const std::vector<bool>& read = flags;
    std::vector<size_t> set;
    Engine::ForEachElement(read, [&](const bool& flag, size_t i) {
        if (flag) {
            set.push_back(i);
        }
    });
    EXPECT_EQ(set, (std::vector<size_t>{1}));
}

}  // namespace
