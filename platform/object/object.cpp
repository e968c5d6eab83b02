/*
 * Gives objects their handles and instance ids; a released slot is reused under a new generation,
 * so handles to its former object stop resolving.
 */
#include "platform/object/object.h"

namespace engine {
namespace {
int g_nextInstanceId = 1;
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
}  // namespace

Object::Object() : id_(ObjectTable::Register(this)), instanceId_(g_nextInstanceId++) {}
Object::~Object() { ObjectTable::Unregister(id_); }

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
  static std::vector<Slot> slots(1);  // slot 0 stays null
  return slots;
}

ObjectId ObjectTable::Register(Object* object) {
  auto& slots = Slots();
  auto& free = FreeSlots();
  uint32_t index;
  // Reuses the most recently freed slot first, its generation already raised by Unregister.
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index].object = object;
  return {index, slots[index].generation};
}

void ObjectTable::Unregister(ObjectId id) {
  auto& slots = Slots();
  // A stale or repeated release must not free the slot's present owner.
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].object = nullptr;
  // On wraparound 0 is skipped, the generation of a default ObjectId.
  if (++slots[id.index].generation == 0) slots[id.index].generation = 1;
  FreeSlots().push_back(id.index);
}

}  // namespace engine
