/*
 * Flattens the trees under the root canvases into one vertex mesh and the list of runs to draw
 * from it. Build has Collect walk each tree and record an entry per visible graphic; its emit step
 * then sorts the entries, lets the graphics add their triangles and cuts the mesh into runs.
 * Screen canvases share one emit, so their drawing orders interleave, while a world canvas gets
 * its own because its model matrix differs. The entries are scratch between the two steps, emptied
 * after each emit.
 */
#include "engine/ui/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/objects/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiWalk.h"

namespace Engine {

namespace {
// An object's own rotation and scale as a turn of the plane about its pivot;
// rotations out of the plane are flattened onto it.
bool LocalTurn(const Transform& t, Vector2 pivot, glm::mat3& turn) {
    const Quaternion& q = t.LocalRotation();
    const Vector3& s = t.LocalScale();
    // An unturned object leaves turn unwritten, so the caller may read it only after true.
    if (q == Quaternion(1, 0, 0, 0) && s.x == 1.0f && s.y == 1.0f) {
        return false;
    }
    // Where the axes land, with z dropped: a rotation of 60 degrees about y takes x to (0.5, 0),
    // which halves the width.
    const Vector3 x = q * Vector3(s.x, 0, 0);
    const Vector3 y = q * Vector3(0, s.y, 0);
    const glm::mat3 to(1, 0, 0, 0, 1, 0, pivot.x, pivot.y, 1);
    const glm::mat3 local(x.x, x.y, 0, y.x, y.y, 0, 0, 0, 1);
    const glm::mat3 back(1, 0, 0, 0, 1, 0, -pivot.x, -pivot.y, 1);
    // Applied right to left. With the pivot at x = 10 and a scale of 2, x = 12 goes to 2, then 4,
    // then 14.
    turn = to * local * back;
    return true;
}
}  // namespace

void UiBatcher::Collect(const SceneObject& object, const UiWalk& above, bool world,
                        const glm::mat3& turn, bool turned) {
    if (!object.IsActiveInTree()) {
        return;
    }
    const UiParts parts = UiPartsOf(object);
    if (parts.Hidden()) {
        return;
    }
    const UiWalk walk = above.Enter(parts);
    if (walk.group.alpha <= 0.0f) {
        return;  // a faded-out group hides everything under it
    }
    const float scale = world ? 1.0f : walk.scale;
    glm::mat3 ownTurn = turn;
    // A root canvas's own transform is left out: for a world canvas it is already in the model
    // matrix and would count twice.
    if (parts.rect && !(parts.canvas && !above.InCanvas())) {
        const Vector2 pivot = (walk.rect.min + walk.rect.size * parts.rect->layout.pivot) * scale;
        glm::mat3 local;
        if (LocalTurn(*object.GetTransform(), pivot, local)) {
            // The object's own turn goes first, then its ancestors', because its pivot comes from
            // the unturned layout.
            ownTurn = turn * local;
            turned = true;
        }
    }
    if (parts.graphic && parts.graphic->Enabled() && (parts.rect || parts.canvas)) {
        // The sequence is the number of entries before this one, so parents precede their children
        // and the numbering runs on across screen canvases.
        _entries.push_back({walk.order, static_cast<int>(_entries.size()), parts.graphic,
                            parts.shadow, walk.rect, scale, walk.group.alpha, ownTurn, turned,
                            walk.clipped && !world,
                            Rect{walk.clip.min * scale, walk.clip.size * scale}});
    }
    for (const auto& child : object.Children()) {
        Collect(*child, walk, world, ownTurn, turned);
    }
}

void UiBatcher::Build(const Quaternion& cameraRotation) {
    _mesh.Clear();
    _lists.clear();
    _entries.clear();
    auto emit = [&](bool world, const Matrix4& model) {
        // Within one drawing order, hierarchy order is drawing order; the
        // sequence makes the key unique, so a plain sort (which, unlike a
        // stable one, needs no buffer) keeps it.
        std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
            return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
        });
        // A new list wherever the clip changes; the usual screen without masks
        // stays one list.
        size_t first = _mesh.Size();
        bool clipped = false;
        Rect clip;
        auto close = [&] {
            // Empty runs are dropped, as when the very first entry is already clipped.
            if (_mesh.Size() > first) {
                _lists.push_back({world, model, first, _mesh.Size() - first, clipped, clip});
            }
            first = _mesh.Size();
        };
        for (const Entry& e : _entries) {
            if (e.clipped != clipped || (clipped && !(e.clip == clip))) {
                close();
                clipped = e.clipped;
                clip = e.clip;
            }
            const size_t from = _mesh.Size();
            if (const TextShadow* shadow = e.shadow; shadow && shadow->Enabled()) {
                const int copies = shadow->ring > 0.0f ? TextShadow::kRingCopies : 1;
                for (int i = 0; i < copies; ++i) {
                    const float a = 6.2831853f * static_cast<float>(i) / copies;
                    const Vector2 round = shadow->ring * Vector2(std::cos(a), std::sin(a));
                    const size_t copy = _mesh.Size();
                    e.graphic->Emit(_mesh, e.rect, e.scale, e.alpha);
                    // Only the copy just added is moved and coloured. The start of the first copy
                    // stays in from, so a single turn later covers both shadow and graphic.
                    _mesh.Shade(copy, (shadow->offset + round) * e.scale, shadow->color);
                }
            }
            e.graphic->Emit(_mesh, e.rect, e.scale, e.alpha);
            if (e.turned) {
                _mesh.Transform(from, e.turn);
            }
        }
        close();
        _entries.clear();
    };
    ForEachRootCanvas([&](const Canvas& canvas, const UiWalk& above) {
        if (!canvas.worldSpace) {
            Collect(*canvas.Owner(), above, false, glm::mat3(1.0f), false);
        }
    });
    emit(false, Matrix4(1.0f));
    ForEachRootCanvas([&](const Canvas& canvas, const UiWalk& above) {
        if (!canvas.worldSpace) {
            return;
        }
        Collect(*canvas.Owner(), above, true, glm::mat3(1.0f), false);
        const Transform* t = canvas.GetTransform();
        Matrix4 model = t->WorldMatrix();
        // Keeps the position and scale but takes the camera's rotation in place of the canvas's
        // own.
        if (canvas.faceCamera) {
            model = glm::translate(Matrix4(1.0f), t->Position()) * glm::mat4_cast(cameraRotation) *
                    glm::scale(Matrix4(1.0f), t->WorldScale());
        }
        emit(true, model);
    });
}

}  // namespace Engine
