/*
 * Builds the script namespace std and exports it to the Lua state. It holds C math functions on
 * doubles, a text-to-number parser, the C random generator, and the string and wide string
 * classes. The unary functions come from one table, so each is registered under the name given
 * beside it.
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/StdString.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;

using Unary = double (*)(double);

double Abs(double value)
{
    return std::fabs(value);
}

double Atof(const char* text)
{
    // A null pointer gives 0.0, the same result as text that holds no number.
    return text ? std::atof(text) : 0.0;
}

// Scripts are written for the range 0 to 32767; the generator stays the one the engine seeds.
int Rand()
{
    // Keeps the low 15 bits even where RAND_MAX is larger, so a raw 40000 becomes 7232.
    return std::rand() & 0x7FFF;
}

void Srand(int seed)
{
    // A negative seed wraps, so -1 seeds the generator with UINT_MAX.
    std::srand(static_cast<unsigned>(seed));
}

struct UnaryEntry {
    const char* name;
    Unary function;
};

} // namespace

void BindStdModule(CLua& lua)
{
    // The C library's functions on doubles; the casts pick the double overloads.
    const UnaryEntry unary[] = {
        {"sqrt", static_cast<Unary>(&std::sqrt)},   {"log10", static_cast<Unary>(&std::log10)},
        {"log", static_cast<Unary>(&std::log)},     {"floor", static_cast<Unary>(&std::floor)},
        {"exp", static_cast<Unary>(&std::exp)},     {"tanh", static_cast<Unary>(&std::tanh)},
        {"sinh", static_cast<Unary>(&std::sinh)},   {"cosh", static_cast<Unary>(&std::cosh)},
        {"tan", static_cast<Unary>(&std::tan)},     {"sin", static_cast<Unary>(&std::sin)},
        {"cos", static_cast<Unary>(&std::cos)},     {"ceil", static_cast<Unary>(&std::ceil)},
        {"atan", static_cast<Unary>(&std::atan)},   {"asin", static_cast<Unary>(&std::asin)},
        {"acos", static_cast<Unary>(&std::acos)},   {"abs", &Abs},
    };
    using Binary = double (*)(double, double);

    NamespaceDeclaration* ns = MakeNamespaceDeclaration("std");
    // One function is registered per entry, named as in the table.
    for (const UnaryEntry& entry : unary)
        ns->AddFunction(MakeFunctionClass(entry.name, entry.function));
    ns->AddFunction(MakeFunctionClass("pow", static_cast<Binary>(&std::pow)))
        .AddFunction(MakeFunctionClass("atan2", static_cast<Binary>(&std::atan2)))
        .AddFunction(MakeFunctionClass("atof", &Atof))
        .AddFunction(MakeFunctionClass("rand", &Rand))
        .AddFunction(MakeFunctionClass("srand", &Srand));
    RegisterStdString<std::string>(ns, "string");
    RegisterStdString<std::wstring>(ns, "wstring");
    // Exported last, once every function and both string classes are in the namespace.
    lua.ExportDeclarations(ns);
}

} // namespace zq::lua
