#pragma once

#include "engine/platform/win/Message.h"

#include <cstddef>
#include <deque>

namespace zq::platform {

// The records of the messages being handled, innermost on top. Handling one message may dispatch
// others before it returns (a modal loop, a message sent from a handler), and the outer handler
// reads its own record again afterwards, so a record stays where it is, at any depth, until it is
// popped: references to records stay valid while others are pushed and popped above them.
class CMessageStack
{
public:
    // Puts a record of the message on top, with result 0, and returns it.
    Message& Push(const Message& message);
    // Removes the top record; nothing when empty.
    void Pop();

    // The top record; a blank record (no window, message 0) when nothing is being handled.
    Message& Top();
    const Message& Top() const;

    std::size_t Depth() const { return m_Records.size(); }
    bool IsEmpty() const { return m_Records.empty(); }

private:
    std::deque<Message> m_Records;
    Message m_Blank;
};

} // namespace zq::platform
