/*
 * Gives scripts the playback and record singletons under zq.replay. Each singleton is reached
 * through an Instance function in g_Playback or g_Record that returns a reference. The classes
 * have no constructors, and their event file methods go through wrappers that accept nil.
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/core/Playback.h"
#include "engine/core/Record.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"

#include <string>

namespace zq::lua {

namespace {

using namespace mluabind;
using replay::CPlayback;
using replay::CRecord;

// nil is no file: nothing to load or save.
bool LoadEvents(CPlayback* playback, const wchar_t* path)
{
    // The && returns false for a nil path without calling LoadEvents. Otherwise the result is
    // whatever the playback reports.
    return path && playback->LoadEvents(path);
}

bool SaveEvents(const CRecord* record, const wchar_t* path)
{
    // As with loading, a nil path gives false and nothing is written.
    return path && record->SaveEvents(path);
}

// Free functions that return the singleton references, so they can be bound with
// MakeFunctionClass.
CPlayback& PlaybackInstance()
{
    return CPlayback::Instance();
}

CRecord& RecordInstance()
{
    return CRecord::Instance();
}

} // namespace

void BindReplayModule(CLua& lua)
{
    CHost::BeginBinding(&lua);

    NamespaceDeclaration* playbackSingleton = MakeNamespaceDeclaration("g_Playback");
    playbackSingleton->AddFunction(MakeFunctionClass("Instance", &PlaybackInstance));
    // No constructors: the singletons reach scripts by reference only, so Lua never deletes them.
    CCl<CPlayback>& playback = MakeCCl<CPlayback>("CPlayback")
                                   .Method("Start", &CPlayback::Start)
                                   .Method("Stop", &CPlayback::Stop)
                                   .Method("IsPlaying", &CPlayback::IsPlaying)
                                   .Method("LoadEvents", &LoadEvents);
    NamespaceDeclaration* recordSingleton = MakeNamespaceDeclaration("g_Record");
    recordSingleton->AddFunction(MakeFunctionClass("Instance", &RecordInstance));
    CCl<CRecord>& record = MakeCCl<CRecord>("CRecord")
                               .Method("Start", &CRecord::Start)
                               .Method("Stop", &CRecord::Stop)
                               .Method("IsRecording", &CRecord::IsRecording)
                               .Method("SaveEvents", &SaveEvents);

    NamespaceDeclaration* ns = MakeNamespaceDeclaration("replay");
    // Each singleton table sits next to its class inside zq.replay.
    ns->AddNamespace(playbackSingleton).AddClass(playback).AddNamespace(recordSingleton).AddClass(record);
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(ns);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
