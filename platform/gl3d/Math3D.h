/*
 * Supplies the small value types that the scene's geometry and transforms are computed with. A
 * default Vec3 is zero and a default Mat4 is the identity, so a fresh transform changes nothing.
 */
#pragma once
// Vectors and 4 x 4 matrices (column-major, as GL takes them) for the 3D scene.
#include <array>
#include <cmath>

namespace zvp::gl3d {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    // A zero vector comes back unchanged, which avoids a division by zero; callers cannot count on
    // length 1.
    Vec3 normalized() const {
        const float l = length();
        return l > 0 ? *this * (1.0f / l) : *this;
    }
    // Compares the floats exactly, without a tolerance.
    bool operator==(const Vec3&) const = default;
};

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Columns lie one after another: at(1, 3) is m[13], the y of the translation.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;
    // Reads the fourth column, where translate() puts its offset.
    Vec3 translation() const { return {m[12], m[13], m[14]}; }

    static Mat4 translate(const Vec3& t);
    static Mat4 scale(const Vec3& s);
    /// Rotation about an axis through the origin, in radians.
    static Mat4 rotate(float radians, const Vec3& axis);
    static Mat4 perspective(float fovYRadians, float aspect, float near, float far);
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
};

}  // namespace zvp::gl3d
