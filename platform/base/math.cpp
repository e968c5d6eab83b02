#include "platform/base/math.h"

namespace engine {

Vector3 QuatToEuler(const Quaternion& qIn) {
  // Inverse of q = qy * qx * qz. The rotation matrix of that product has
  // m[2][1] (row 1 of column 2, i.e. the y component of the rotated +Z) = -sin(x).
  const Quaternion q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  const float sinX = -m[2][1];
  float x, y, z;
  if (std::fabs(sinX) > 0.99999f) {
    // Looking straight up or down: yaw and roll share an axis; put it all in yaw.
    x = std::copysign(kPi / 2, sinX);
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  } else {
    x = std::asin(sinX);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  }
  return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
  const float len = glm::length(forwardIn);
  if (len < 1e-6f) return QuatIdentity();
  const Vector3 f = forwardIn / len;
  Vector3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(1, 0, 0) * (std::fabs(f.x) < 0.9f ? 1.f : 0.f) +
                                                 Vector3(0, 0, 1) * (std::fabs(f.x) < 0.9f ? 0.f : 1.f),
                                             f);
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
