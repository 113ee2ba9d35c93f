#include "engine/platform/win/MessageStack.h"

namespace zq::platform {

Message& CMessageStack::Push(const Message& message)
{
    // A deque keeps the records below in place as it grows, unlike a vector.
    m_Records.push_back(message);
    m_Records.back().result = 0;
    return m_Records.back();
}

void CMessageStack::Pop()
{
    if (!m_Records.empty())
        m_Records.pop_back();
}

Message& CMessageStack::Top()
{
    if (m_Records.empty()) {
        m_Blank = Message();
        return m_Blank;
    }
    return m_Records.back();
}

const Message& CMessageStack::Top() const
{
    return m_Records.empty() ? m_Blank : m_Records.back();
}

} // namespace zq::platform
