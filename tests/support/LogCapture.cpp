/*
 * Points the engine's log singleton at a file in the capture's own temporary folder while it
 * lives; Text flushes before reading.
 */
#include "support/LogCapture.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"

namespace zqtest {

LogCapture::LogCapture()
{
    zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(m_Dir.File("log.zqlog")));
}

LogCapture::~LogCapture()
{
    zq::diag::CLog::Instance().Close();
}

std::string LogCapture::Text() const
{
    zq::diag::CLog::Instance().Flush();
    return ReadFile(m_Dir.File("log.zqlog"));
}

} // namespace zqtest
