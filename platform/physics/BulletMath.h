#pragma once
// Conversions between our vectors and matrices and Bullet's (inside the adapter only).
#include <btBulletDynamicsCommon.h>

#include "platform/gl3d/Math3D.h"

namespace zvp::physics {

inline btVector3 toBt(const gl3d::Vec3& v) {
    return {v.x, v.y, v.z};
}
inline gl3d::Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

/// The rotation of a matrix (its upper 3 x 3).
inline btMatrix3x3 toBtBasis(const gl3d::Mat4& m) {
    return {m.at(0, 0), m.at(0, 1), m.at(0, 2), m.at(1, 0), m.at(1, 1),
            m.at(1, 2), m.at(2, 0), m.at(2, 1), m.at(2, 2)};
}
inline gl3d::Mat4 fromBt(const btMatrix3x3& b) {
    gl3d::Mat4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.at(r, c) = static_cast<float>(b[r][c]);
    return m;
}

}  // namespace zvp::physics
