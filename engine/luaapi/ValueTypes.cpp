/*
 * Registers the script classes for the engine's two-dimensional value types into the given
 * namespace declaration: float and int vectors, rectangles of float, int and short, a four-point
 * polygon, a 3×3 float matrix, a location and a bool/float pair. Most operators and methods bind
 * straight to the C++ types. The helper structs in the anonymous namespace wrap the rest: they put
 * the object first as the binding expects, add range checks that throw for the script to see, and
 * widen int arithmetic to 64 bits so results wrap or saturate instead of overflowing.
 */
#include "engine/luaapi/MiscDeclarations.h"

#include "engine/lua/binding/Binding.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Location.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Rect.h"
#include "engine/misc/TruncClamped.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace zq::lua {

namespace {

using namespace mluabind;
using misc::FloatMatrix;
using misc::Location;
using misc::Rect;
using FloatVector = misc::Vector<float>;
using IntVector = misc::Vector<int>;
using Poly4 = misc::Poly<4>;
using CS = ConstSelfTypeTag;

// Integer vector arithmetic wraps around like the machine's, instead of overflowing, whatever
// numbers a script hands in.
int Wrap(int64_t value)
{
    // Keeps the low 32 bits of the 64-bit value. For example, INT_MAX + 1 = 2147483648 keeps the
    // bit pattern of -2147483648, so it comes back as INT_MIN.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The sum of two products of ints, saturated to an int. Each product fits 63 bits; only their sum
// may overflow 64, and then both have the sign of the overflow.
int SaturatedSum(int64_t a, int64_t b)
{
    // __builtin_add_overflow reports whether the true sum left int64. Example: x = y = INT_MIN
    // gives two products of 2^62 each, whose sum 2^63 overflows, so the result is INT_MAX.
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    // Going through double can round sums above 2^53, but every such sum is already far outside
    // int, so the clamped result is the same.
    return misc::TruncClamped<int>(static_cast<double>(sum));
}

// Operators served by functions get the object, then the operands as Lua passed them.
struct FloatVectorOps {
    static FloatVector Neg(const FloatVector*, const FloatVector& v) { return -v; }
    // The operands are swapped so the IntVector == FloatVector comparison decides.
    // Float-versus-int equality then gives the same answer in either order as
    // IntVectorOps::EqualFloat.
    static bool EqualInt(const FloatVector*, const FloatVector& a, const IntVector& b) { return b == a; }
    static float ModSqr(const FloatVector* v) { return v->ModSqr(); }
    static float Dot(const FloatVector* v, const FloatVector& o) { return v->Dot(o); }
    static float DotInt(const FloatVector* v, const IntVector& o)
    {
        // Each int is converted to float before multiplying, so members beyond 2^24 in size may
        // lose precision.
        return v->x * static_cast<float>(o.x) + v->y * static_cast<float>(o.y);
    }
};

struct IntVectorOps {
    // Negation is done in 64 bits, so -INT_MIN (2^31) wraps back to INT_MIN instead of
    // overflowing.
    static IntVector Neg(const IntVector*, const IntVector& v) { return IntVector(Wrap(-int64_t(v.x)), Wrap(-int64_t(v.y))); }
    static IntVector Add(const IntVector*, const IntVector& a, const IntVector& b)
    {
        // Example: (INT_MAX, 1) + (1, 1) gives (INT_MIN, 2).
        return IntVector(Wrap(int64_t(a.x) + b.x), Wrap(int64_t(a.y) + b.y));
    }
    static IntVector Sub(const IntVector*, const IntVector& a, const IntVector& b)
    {
        return IntVector(Wrap(int64_t(a.x) - b.x), Wrap(int64_t(a.y) - b.y));
    }
    // The float operand is added in float, the sum truncated; for a difference the float operand's
    // members are truncated first.
    static IntVector AddFloat(const IntVector*, const IntVector& a, const FloatVector& b)
    {
        // Example: (3, 4) + (0.7, -0.7) sums to (3.7, 3.3) in float and truncates to (3, 3).
        return IntVector(misc::TruncClamped<int>(static_cast<float>(a.x) + b.x),
                         misc::TruncClamped<int>(static_cast<float>(a.y) + b.y));
    }
    static IntVector SubFloat(const IntVector*, const IntVector& a, const FloatVector& b)
    {
        // Here the same (3, 4) - (0.7, -0.7) first truncates b to (0, 0), giving (3, 4). The
        // result is not (2, 4), which subtracting in float and then truncating would give.
        return IntVector(Wrap(int64_t(a.x) - misc::TruncClamped<int>(b.x)), Wrap(int64_t(a.y) - misc::TruncClamped<int>(b.y)));
    }
    static IntVector Transform(const IntVector*, const IntVector& v, const FloatMatrix& m)
    {
        // The vector goes through its float form, is multiplied by the matrix, and each member is
        // truncated and clamped back to int.
        const FloatVector p = FloatVector(v) * m;
        return IntVector(misc::TruncClamped<int>(p.x), misc::TruncClamped<int>(p.y));
    }
    static IntVector Mul(const IntVector*, const IntVector& v, int s)
    {
        // A product of two ints always fits in int64, so only the final narrowing by Wrap can
        // change the value.
        return IntVector(Wrap(int64_t(v.x) * s), Wrap(int64_t(v.y) * s));
    }
    // Truncates toward zero. Dividing by 0 is refused (reported to the script); the one quotient
    // that does not fit an int wraps.
    static IntVector Div(const IntVector*, const IntVector& v, int s)
    {
        // The zero check must come before the division, because integer division by zero is
        // undefined behavior.
        if (s == 0)
            throw std::domain_error("IntVector divided by 0");
        // INT_MIN / -1 is 2^31 in 64 bits, and Wrap turns it back into INT_MIN.
        return IntVector(Wrap(int64_t(v.x) / s), Wrap(int64_t(v.y) / s));
    }
    static bool Equal(const IntVector*, const IntVector& a, const IntVector& b) { return a == b; }
    static bool EqualFloat(const IntVector*, const IntVector& a, const FloatVector& b) { return a == b; }
    // Example: (3, 4) gives 9 + 16 = 25. (INT_MIN, INT_MIN) saturates to INT_MAX.
    static int ModSqr(const IntVector* v) { return SaturatedSum(int64_t(v->x) * v->x, int64_t(v->y) * v->y); }
    static int Dot(const IntVector* v, const IntVector& o) { return SaturatedSum(int64_t(v->x) * o.x, int64_t(v->y) * o.y); }
    static int DotFloat(const IntVector* v, const FloatVector& o)
    {
        // The whole dot product is computed in float and only the sum is truncated. For example,
        // (1, 1)·(0.6, 0.6) = 1.2 gives 1, where truncating each product would give 0.
        return misc::TruncClamped<int>(static_cast<float>(v->x) * o.x + static_cast<float>(v->y) * o.y);
    }
};

// Holds the part shared by FloatRect, IntRect and ShortRect. It returns the builder so each caller
// can add its own converting constructors. The two IsContains overloads (rectangle, point) are
// picked out by casting to their exact member-function types.
template <typename T>
CCl<Rect<T>>& RegisterRect(const char* luaName)
{
    using R = Rect<T>;
    return MakeCCl<R>(luaName)
        .template Constructor<T, T, T, T>()
        .Member("X", &R::x)
        .Member("Y", &R::y)
        .Member("Width", &R::width)
        .Member("Height", &R::height)
        .Method("IsIntersects", &R::IsIntersects)
        .Method("GetIntersection", &R::GetIntersection)
        .Method("GetUnion", &R::GetUnion)
        .Method("IsContains", static_cast<bool (R::*)(const R&) const>(&R::IsContains))
        .Method("IsContains", static_cast<bool (R::*)(T, T) const>(&R::IsContains))
        .template Operator<OperatorEq, CS, CS>();
}

// Poly4's point index is checked here before Poly4::Point is reached, so a script sees an
// out_of_range error for any index above 3.
struct PolyOps {
    static void Check(unsigned index)
    {
        if (index >= 4)
            throw std::out_of_range("a Poly4 has the points 0 to 3");
    }
    // Two Point forms are bound, one for a mutable polygon and one for a const one, so scripts can
    // read points of both.
    static FloatVector& Point(Poly4* poly, unsigned index)
    {
        Check(index);
        return poly->Point(index);
    }
    static const FloatVector& ConstPoint(const Poly4* poly, unsigned index)
    {
        Check(index);
        return poly->Point(index);
    }
    static bool IsContains(const Poly4* poly, float x, float y) { return poly->IsContains(x, y); }
};

struct MatrixOps {
    // Both indices are unsigned, so a single upper bound of 2 covers the valid range 0 to 2.
    static float Elem(const FloatMatrix* m, unsigned row, unsigned column)
    {
        if (row > 2 || column > 2)
            throw std::out_of_range("a FloatMatrix has the rows and columns 0 to 2");
        return m->Elem(row, column);
    }
    static FloatMatrix Neg(const FloatMatrix*, const FloatMatrix& m) { return -m; }
};

} // namespace

// Each class is built fully with chained calls and then handed to AddClass. The FloatVector and
// IntVector operators refer to each other's types as operands.
void DeclareValueTypes(NamespaceDeclaration* misc)
{
    misc->AddClass(MakeCCl<FloatVector>("FloatVector")
                       .Constructor<float, float>()
                       .Constructor<const FloatVector&>()
                       .Constructor<const IntVector&>()
                       .Member("X", &FloatVector::x)
                       .Member("Y", &FloatVector::y)
                       .Operator(OperatorUnm, &FloatVectorOps::Neg)
                       .Operator<OperatorAdd, CS, CS>()
                       .Operator<OperatorAdd, CS, const IntVector&>()
                       .Operator<OperatorSub, CS, CS>()
                       .Operator<OperatorSub, CS, const IntVector&>()
                       .Operator<OperatorMul, CS, const FloatMatrix&>()
                       .Operator<OperatorMul, CS, float>()
                       .Operator<OperatorDiv, CS, float>()
                       .Operator<OperatorEq, CS, CS>()
                       .Operator(OperatorEq, &FloatVectorOps::EqualInt)
                       .Method("ModSqr", &FloatVectorOps::ModSqr)
                       .Method("Dot", &FloatVectorOps::Dot)
                       .Method("Dot", &FloatVectorOps::DotInt));

    misc->AddClass(MakeCCl<IntVector>("IntVector")
                       .Constructor<int, int>()
                       .Constructor<const FloatVector&>()
                       .Constructor<const IntVector&>()
                       .Member("X", &IntVector::x)
                       .Member("Y", &IntVector::y)
                       .Operator(OperatorUnm, &IntVectorOps::Neg)
                       .Operator(OperatorAdd, &IntVectorOps::AddFloat)
                       .Operator(OperatorAdd, &IntVectorOps::Add)
                       .Operator(OperatorSub, &IntVectorOps::SubFloat)
                       .Operator(OperatorSub, &IntVectorOps::Sub)
                       .Operator(OperatorMul, &IntVectorOps::Transform)
                       .Operator(OperatorMul, &IntVectorOps::Mul)
                       .Operator(OperatorDiv, &IntVectorOps::Div)
                       .Operator(OperatorEq, &IntVectorOps::EqualFloat)
                       .Operator(OperatorEq, &IntVectorOps::Equal)
                       .Method("ModSqr", &IntVectorOps::ModSqr)
                       .Method("Dot", &IntVectorOps::DotFloat)
                       .Method("Dot", &IntVectorOps::Dot));

    // Every rectangle class can be constructed from the other element types. Only float and int
    // rectangles get the two-vector constructor.
    misc->AddClass(RegisterRect<float>("FloatRect")
                       .Constructor<const FloatVector&, const FloatVector&>()
                       .Constructor<const Rect<float>&>()
                       .Constructor<const Rect<int>&>())
        .AddClass(RegisterRect<int>("IntRect")
                      .Constructor<const IntVector&, const IntVector&>()
                      .Constructor<const Rect<int>&>()
                      .Constructor<const Rect<float>&>())
        // The corner constructor of ShortRect would take vectors of short, which scripts cannot make.
        .AddClass(RegisterRect<short>("ShortRect").Constructor<const Rect<float>&>().Constructor<const Rect<int>&>());

    misc->AddClass(MakeCCl<Poly4>("Poly4")
                       .Constructor<>()
                       .Constructor<const Poly4&>()
                       .Method("IsContains", &PolyOps::IsContains)
                       .Method("Point", &PolyOps::Point)
                       .Method("Point", &PolyOps::ConstPoint)
                       .Method("GetBoundingRect", &Poly4::GetBoundingRect)
                       .Method("IsIntersects", &Poly4::IsIntersects)
                       .Method("Scale", &Poly4::Scale)
                       .Operator<OperatorAdd, CS, const FloatVector&>()
                       .Operator<OperatorSub, CS, const FloatVector&>()
                       .Operator<OperatorMul, CS, const FloatMatrix&>()
                       .Operator<OperatorMul, CS, float>()
                       .Operator<OperatorEq, CS, CS>());

    misc->AddClass(MakeCCl<FloatMatrix>("FloatMatrix")
                       .Constructor<>()
                       .Constructor<float, float, float, float, float, float, float, float, float>()
                       .Constructor<const FloatMatrix&>()
                       .Method("Elem", &MatrixOps::Elem)
                       .Operator(OperatorUnm, &MatrixOps::Neg)
                       .Operator<OperatorAdd, CS, CS>()
                       .Operator<OperatorSub, CS, CS>()
                       .Operator<OperatorMul, CS, CS>()
                       .Operator<OperatorMul, CS, float>()
                       .Operator<OperatorDiv, CS, float>());

    // Location's script fields Pos, Contour and Angle map onto its position, contour and angle
    // members.
    misc->AddClass(MakeCCl<Location>("Location")
                       .Constructor<>()
                       .Constructor<const FloatVector&, const Poly4&, float>()
                       .Constructor<const Location&>()
                       .Constructor<const Poly4&>()
                       .Member("Pos", &Location::position)
                       .Member("Contour", &Location::contour)
                       .Member("Angle", &Location::angle)
                       .Method("IsContains", &Location::IsContains)
                       .Method("Scale", &Location::Scale)
                       .Method("GetPolyPos", &Location::GetPolyPos)
                       .Method("GetAbsPos", &Location::GetAbsPos)
                       .Method("GetPoly", &Location::GetPoly));

    // Exposes std::pair<bool, float> under the standard member names first and second, so scripts
    // can read pairs of this type that bound functions return.
    misc->AddClass(MakeCCl<std::pair<bool, float>>("BoolFloatPair")
                       .Constructor<>()
                       .Member("first", &std::pair<bool, float>::first)
                       .Member("second", &std::pair<bool, float>::second));
}

} // namespace zq::lua
