// The rival's jetski: painted at launch, out to sea once boarded, blown up by the player's missile.

#include "vehicles/Jetski.h"

#include "platform/core/Scene.h"
#include "platform/time/Time.h"

#include "vehicles/VehicleParts.h"

namespace bh {

void Jetski::SetData(const EscapeOrders& Orders) {
    Captain = Orders.Competitor;
    PlayerPrincipal = Orders.PlayerPrincipal;
    DefaultGround = Orders.WaterGround;
    vehicle::Paint(Meshs, Captain.Get());
}

void Jetski::Board() {
    // On the steering point itself: placed again at the point's own offset below it he would
    // float that far above the seat.
    if (GameObject* seat = Point_Steering.Get()) vehicle::Seat(Captain, *seat, {});
    ManageDirection();
}

void Jetski::ManageDirection() {
    TargetPoint = vehicle::SetOut(scene(), DefaultGround.Get(), gameObject(), SeaHeight, FarZ);
    GoToPoint = true;
}

void Jetski::Update() {
    if (GoToPoint) vehicle::SailToward(gameObject(), TargetPoint, Speed * Time().deltaTime());
}

void Jetski::Explode() {
    if (exploded_) return;
    exploded_ = true;
    GoToPoint = false;
    vehicle::Blow(scene(), gameObject(), FX_Explode);
}

}  // namespace bh
