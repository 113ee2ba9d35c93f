#pragma once

// The quest engine's singletons hold script hosts and objects of the scripts a test ran; a test that
// played a level lets go of them before its hosts and engine go.

#include "qe/Cursor.h"
#include "qe/LuaThreadManager.h"
#include "qe/QuestData.h"
#include "qe/SceneWidget.h"

namespace zqtest {

inline void ForgetQuestEngineState()
{
    qe::CLuaThreadManager::Instance().Clear();
    qe::CSceneWidget::ClearScriptCache();
    qe::CCursor::Instance().ClearCursor(true);
    qe::CQuestData::DestroyInstance();
}

} // namespace zqtest
