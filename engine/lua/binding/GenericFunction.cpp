/*
 * Builds and destroys a free-function record. The constructor stores the matcher, the signature
 * writer and the kept policy, and the destructor frees that policy.
 */
#include "engine/lua/binding/GenericFunction.h"

#include "engine/lua/binding/BindingMemory.h"
#include "engine/lua/binding/GenericMethodPolicy.h"

namespace mluabind {

GenericFunction::GenericFunction(const char* name, MatcherFunction matcher, SignatureFunction signature,
                                 GenericMethodPolicy* policy)
    : DeclaratedClass(name), m_Matcher(matcher), m_Signature(signature), m_Policy(policy)
{
}

GenericFunction::~GenericFunction()
{
    DestroyBindingObject(m_Policy);
}

} // namespace mluabind
