#pragma once
// The garage's showcase camera: orbits a target at `distance`; the player turns it by dragging,
// and it turns slowly on its own (0.04 degrees per frame) when not dragged.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace game {

class MouseOrbitScript : public sd::Behaviour {
    SD_BEHAVIOUR(MouseOrbitScript)
public:
    sd::TransformRef target;
    float distance = 10;
    float lerpSpeed = 15;
    float xSpeed = 250;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    bool isDrag = false;
    sd::Quat rotation{1, 0, 0, 0};  // the wanted orientation
    sd::Vec3 position{0, 0, 0};     // the wanted position
    float x = 0;                    // orbit yaw
    float y = 0;                    // orbit pitch
    sd::CameraRef cam;
    sd::PointerEvent mouseEvent;

    void describe(sd::Fields& f) override;
    void start() override;
    void update() override;

    // Listens to the drags of the scene's first PointerEventRelay.
    void HandleDragEvent();
    void OnPointerDrag(const sd::PointerEvent& eventData);
    void OnEndDrag(const sd::PointerEvent& eventData);

    static float ClampAngle(float angle, float min, float max);

    static void methods(sd::Methods<MouseOrbitScript>& m) { m.add("HandleDragEvent", &MouseOrbitScript::HandleDragEvent); }
};

}  // namespace game
