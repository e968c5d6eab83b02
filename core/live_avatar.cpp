/*
 * Shows one body model per chosen skin and dresses it with the chosen headset. ApplySkin gets the
 * model from Model, which creates it at most once and keeps it in characterAnims, then switches
 * the others off and points the animators at it. The headset object hangs on a particular body, so
 * ApplySkin ends by calling ApplyHeadset again with the remembered id.
 */
#include "core/live_avatar.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/object/scene.h"
#include "platform/render/components.h"

namespace core {

void CharacterLiveAssetController::Fields(engine::FieldVisitor& v) {
  Component::Fields(v);
  v("animator", animator);
  v("quickAnimPlayer", quickAnimPlayer);
  v("animController", animController);
  v("characterAnims", characterAnims);
  v("bodyTemplates", bodyTemplates);
  v("headsetTemplates", headsetTemplates);
  v("headsetColors", headsetColors);
  v("idleState", idleState);
}

void CharacterLiveAssetController::Methods(engine::MethodTable<CharacterLiveAssetController>& m) {
  m.Add("ApplySkin", &CharacterLiveAssetController::ApplySkin);
  m.Add("ApplyHeadset", &CharacterLiveAssetController::ApplyHeadset);
}

int CharacterLiveAssetController::ModelCount() const {
  // Either list may be the longer one: 4 scene models and 11 body templates make ids 0 to 10
  // valid.
  return static_cast<int>(std::max(characterAnims.size(), bodyTemplates.size()));
}

engine::GameObject* CharacterLiveAssetController::Model(int skinID) {
  if (skinID < 0 || skinID >= ModelCount()) return nullptr;
  // Gives every valid id a slot, so the index below stays in range and a newly made model can be
  // stored. The count does not change, being the larger of the two sizes.
  if (characterAnims.size() < static_cast<size_t>(ModelCount())) characterAnims.resize(ModelCount());
  if (engine::GameObject* go = characterAnims[skinID].Get()) return go;
  if (skinID >= static_cast<int>(bodyTemplates.size()) || bodyTemplates[skinID].empty()) return nullptr;
  const engine::GameObject* tpl = engine::Resources::Load(bodyTemplates[skinID]);
  if (!tpl) {
    engine::LogError("live avatar '{}': body template '{}' for skin {} is missing; that skin shows nothing",
                     name(), bodyTemplates[skinID], skinID);
    // Clearing the path makes later calls return at the empty check above, so the error is logged
    // once instead of on each request.
    bodyTemplates[skinID].clear();
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(tpl, transform());
  // A preview stands still: its ragdoll parts must not fall out of the pose.
  std::vector<engine::Component*> all;
  go->GetComponentsInChildren(all, true);
  for (engine::Component* c : all)
    if (std::string(c->Type().name) == "Ragdoll") c->SetEnabled(false);
  characterAnims[skinID] = go;
  return go;
}

void CharacterLiveAssetController::ApplySkin(int skinID) {
  engine::GameObject* shown = Model(skinID);
  // Runs after Model, which may have lengthened the list. When shown is null no model equals it,
  // so all of them are switched off.
  for (size_t i = 0; i < characterAnims.size(); ++i)
    if (engine::GameObject* go = characterAnims[i].Get()) go->SetActive(go == shown);
  shownSkin_ = shown ? skinID : -1;
  animController = shown;
  animator = shown ? shown->GetComponentInChildren<engine::Animator>(true) : nullptr;
  // Play is called only on an animator that is active and enabled, so a model under an inactive
  // parent does not get its idle state from here.
  if (engine::Animator* a = animator.Get(); a && !idleState.empty() && a->IsActiveAndEnabled()) a->Play(idleState);
  // Relies on animator having just been set to the shown model's. If the model has none, the
  // follower keeps its previous controller.
  if (engine::Animator* q = quickAnimPlayer.Get(); q && animator) q->controller = animator->controller;
  if (headset_ >= 0) ApplyHeadset(headset_);
}

void CharacterLiveAssetController::ApplyHeadset(int headsetID) {
  // Remembered before any check, so a headset requested while no model is shown, or on a body
  // without a hat slot, appears with the next ApplySkin that can carry it.
  headset_ = headsetID;
  // The old headset goes first, so an unknown id or an empty template path leaves the model
  // bare-headed.
  if (engine::GameObject* old = worn_.Get()) engine::Destroy(old);
  worn_.Reset();
  engine::GameObject* model = animController.Get();
  if (!model || headsetID < 0 || headsetID >= static_cast<int>(headsetTemplates.size()) ||
      headsetTemplates[headsetID].empty())
    return;
  engine::Transform* hat = nullptr;
  std::vector<engine::Transform*> parts;
  model->GetComponentsInChildren(parts, true);
  // The search does not stop at the first match: if several parts are named "Hat", the last one
  // listed is used.
  for (engine::Transform* t : parts)
    if (t->gameObject()->Name() == "Hat") hat = t;
  if (!hat) return;  // creatures without a hat slot go bare-headed
  const engine::GameObject* tpl = engine::Resources::Load(headsetTemplates[headsetID]);
  if (!tpl) {
    engine::LogError("live avatar '{}': headset template '{}' is missing", name(), headsetTemplates[headsetID]);
    return;
  }
  engine::GameObject* worn = engine::Instantiate(tpl, hat);
  worn_ = worn;
  // The tint goes on the new instance's meshes, not on the shared template. An id past the end of
  // the colour list keeps the template's colours.
  if (worn && headsetID < static_cast<int>(headsetColors.size()) && headsetColors[headsetID].w > 0) {
    std::vector<engine::MeshRenderer*> meshes;
    worn->GetComponentsInChildren(meshes, true);
    for (engine::MeshRenderer* r : meshes) r->SetColor(headsetColors[headsetID]);
  }
}

}  // namespace core
