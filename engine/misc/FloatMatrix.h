#pragma once

namespace zq::misc {

// A 3x3 matrix for 2-D transforms of row vectors: a point (x, y) becomes
// (x*m00 + y*m10 + m20, x*m01 + y*m11 + m21), so A * B applies A first, then B.
struct FloatMatrix {
    float m00 = 0.0f, m01 = 0.0f, m02 = 0.0f;
    float m10 = 0.0f, m11 = 0.0f, m12 = 0.0f;
    float m20 = 0.0f, m21 = 0.0f, m22 = 0.0f;

    // Scripts may read a fresh matrix before assigning it, so it starts as zeros rather than garbage.
    FloatMatrix() = default;
    FloatMatrix(float a00, float a01, float a02,
                float a10, float a11, float a12,
                float a20, float a21, float a22);

    // Element row * 3 + col; row and col must be 0..2.
    float& Elem(unsigned row, unsigned col);
    float Elem(unsigned row, unsigned col) const;

    FloatMatrix operator*(const FloatMatrix& o) const;
    FloatMatrix& operator*=(const FloatMatrix& o);

    FloatMatrix operator+(const FloatMatrix& o) const;
    FloatMatrix operator-(const FloatMatrix& o) const;
    FloatMatrix& operator+=(const FloatMatrix& o);
    FloatMatrix& operator-=(const FloatMatrix& o);
    FloatMatrix operator-() const;

    FloatMatrix operator*(float s) const;
    FloatMatrix operator/(float s) const;
    FloatMatrix& operator*=(float s);
    FloatMatrix& operator/=(float s);
};

FloatMatrix MatrixIdentity();
FloatMatrix MatrixTranslation(float tx, float ty);
FloatMatrix MatrixScale(float sx, float sy);
// Scale about the point (cx, cy).
FloatMatrix MatrixScale(float sx, float sy, float cx, float cy);
// Radians; with y pointing down a positive angle turns clockwise on screen.
FloatMatrix MatrixRotation(float angle);
// Rotation about the point (cx, cy).
FloatMatrix MatrixRotation(float angle, float cx, float cy);
// A singular matrix has no inverse; the identity comes back so no inf or NaN reaches placement code.
FloatMatrix MatrixInvert(const FloatMatrix& m);

} // namespace zq::misc
