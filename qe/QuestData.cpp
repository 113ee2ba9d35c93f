#include "qe/QuestData.h"

#include "engine/core/FileAccess.h"
#include "engine/core/GamePack.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/Settings.h"
#include "engine/misc/XmlParser.h"
#include "engine/platform/sys/AtomicFile.h"
#include "qe/Level.h"
#include "qe/QuestImageBuilder.h"
#include "qe/QuestImageReader.h"
#include "qe/QuestRecords.h"

#include <cstdio>
#include <cstring>

namespace qe {

namespace {

CQuestData* g_QuestData = nullptr;

const char kCachePath[] = "properties/quest.bindump";
const char kXmlPath[] = "properties/quest.xml";

} // namespace

CQuestData& CQuestData::Instance()
{
    if (!g_QuestData)
        g_QuestData = new CQuestData;
    return *g_QuestData;
}

void CQuestData::DestroyInstance()
{
    delete g_QuestData;
    g_QuestData = nullptr;
}

CQuestData::~CQuestData()
{
    Free();
}

void CQuestData::Free()
{
    m_Cache.Release();
    m_BuiltImage.clear();
    m_BuiltImage.shrink_to_fit();
    m_Image = nullptr;
    m_ImageSize = 0;
    m_Built = false;
    m_Error.clear();
}

void CQuestData::Load()
{
    Free();
    zq::core::CGamePack& pack = zq::core::CGamePack::Instance();
    std::size_t size = 0;
    const uint8_t* data = pack.GetFileData(kCachePath, &size);
    if (data) {
        const auto check = [](uint8_t* bytes, std::size_t count, std::string& reason) {
            uint32_t magic = 0;
            if (count >= sizeof(magic))
                std::memcpy(&magic, bytes, sizeof(magic));
            if (magic == kQuestImageMagic)
                return true;
            reason = "incompatible version";
            return false;
        };
        // Copied before it is looked at: the levels made later read the copy, which a pack changed
        // under the game cannot reach. Every level is checked as it is read.
        const zq::core::CDeclarationImage::CopyResult result =
            size <= UINT32_MAX ? m_Cache.TakeCopy(data, size, check, "quest", std::string("No memory for ") + kCachePath,
                                                  std::string(kCachePath) + " refused: ")
                               : zq::core::CDeclarationImage::CopyResult::Refused;
        pack.ReleaseFileData(data);
        if (result != zq::core::CDeclarationImage::CopyResult::Taken) {
            if (result == zq::core::CDeclarationImage::CopyResult::Refused)
                zq::diag::message::ShowA("Error", "quest.bindump has incompatible version.");
            return;
        }
        m_Image = m_Cache.Get();
        m_ImageSize = m_Cache.GetSize();
        return;
    }
    Build();
}

void CQuestData::LoadXml()
{
    Free();
    Build();
}

void CQuestData::Build()
{
    zq::core::CGamePack& pack = zq::core::CGamePack::Instance();
    zq::core::CSettings document;
    // A missing file leaves the document empty: the image is the magic alone (the loader logs why).
    // A file that is there but cannot be read builds nothing: half a quest, or none, would pass for
    // the whole.
    if (!document.LoadXml(kXmlPath) && pack.FileExists(kXmlPath)) {
        const std::string& reason = zq::misc::CXmlParser::GetLastError();
        m_Error = std::string(kXmlPath) + " cannot be read" + (reason.empty() ? std::string() : ": " + reason);
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError, "quest cache: %s", m_Error.c_str());
        return;
    }
    CQuestImageBuilder builder;
    if (!builder.Build(document)) {
        m_Error = std::string(kXmlPath) + " could not be built: " + builder.GetError();
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError, "quest cache: %s", m_Error.c_str());
        return;
    }
    m_BuiltImage = builder.TakeImage();
    m_Image = m_BuiltImage.data();
    m_ImageSize = m_BuiltImage.size();
    m_Built = true;
}

boost::intrusive_ptr<CLevel> CQuestData::CreateLevel(const char* id) const
{
    if (!m_Image)
        return nullptr;
    CQuestImageReader reader(m_Image, m_ImageSize);
    return reader.CreateLevel(id);
}

bool CQuestData::SaveImage() const
{
    if (!m_Image || !m_Built)
        return false;
    // Whole or not at all: the cache read at the next start is this one or the earlier one.
    if (const int error = zq::platform::AtomicFile::WriteWhole(kCachePath, m_Image, m_ImageSize)) {
        zq::diag::CLog::Instance().Print("quest", zq::diag::LogError, "quest cache: cannot write %s: %s",
                                         kCachePath, std::strerror(error));
        return false;
    }
    return true;
}

} // namespace qe
