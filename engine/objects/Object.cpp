/*
 * Gives each object its serial number and life cell, and sends destruction through the current
 * world, or straight to DestroySelf when there is no world.
 */
#include "engine/objects/Object.h"

#include "engine/objects/World.h"

namespace Engine {

namespace {
uint64_t g_nextInstanceId = 1;
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : _name(std::move(name)),
      _serialNumber(g_nextInstanceId++),
      _cell(new Detail::LifeCell{this, 0, true}) {}

Object::~Object() {
    _cell->object = nullptr;
    _cell->objectExists = false;
    // While Refs still count on the cell it outlives the object, so they can go on reading it as
    // empty.
    if (_cell->refs == 0) {
        delete _cell;
    }
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (IsGone(object)) {
        return;
    }
    if (World* world = World::Current()) {
        world->ScheduleDestroy(object, delaySeconds);
    } else {
        object->DestroySelf();
    }
}

void Object::DestroyNow(Object* object) {
    if (!IsGone(object)) {
        object->DestroySelf();
    }
}

}  // namespace Engine
