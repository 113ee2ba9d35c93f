/*
 * Counts the sink's references, answers the control's events and keeps the advise cookie that ties
 * the sink to one control at a time.
 */
#include "engine/media/FlashSink.h"

namespace zq::graphics {

using namespace platform::flash;

void CFlashSink::Release()
{
    if (m_RefCount > 0 && --m_RefCount == 0)
        delete this;
}

int32_t CFlashSink::Invoke(int32_t dispId, const std::vector<FlashEventArg>& args)
{
    // Ready-state and progress events are acknowledged and ignored; any unknown id is reported as
    // no such member.
    switch (dispId) {
    case DispReadyStateChange:
    case DispProgress:
        return ResultOk;
    case DispFSCommand:
        // Movies' commands to the host are taken and dropped: the game gives them no meaning.
        if (args.size() == 2 && args[0].isString && args[1].isString)
            return ResultOk;
        return ResultMemberNotFound;
    default:
        return ResultMemberNotFound;
    }
}

bool CFlashSink::Connect(CFlashControl* control)
{
    // Any earlier connection is undone first. A cookie of 0 counts as refusal and leaves the sink
    // unconnected.
    Disconnect();
    if (!control)
        return false;
    m_Cookie = control->Advise(this);
    if (m_Cookie == 0)
        return false;
    m_Control = control;
    return true;
}

void CFlashSink::Disconnect()
{
    if (m_Control && m_Cookie != 0)
        m_Control->Unadvise(m_Cookie);
    m_Control = nullptr;
    m_Cookie = 0;
}

} // namespace zq::graphics
