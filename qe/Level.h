#pragma once

#include "qe/Scene.h"
#include "qe/TreeNode.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <string>

namespace qe {

class CBaseSceneObject;

// One chapter of the game: its scenes, two sound names and two scripts for the scripts, and the
// object under the mouse (the focused object), whose changes start the enter and leave scripts, the
// cursor script calls and the cursor hint. Main thread only.
class CLevel : public CTreeNode {
public:
    using SceneList = std::list<boost::intrusive_ptr<CScene>>;

    enum Sounds {
        SoundMovingToABox = 0,
        SoundOpenScene = 1,
    };
    enum LevelScripts {
        ScriptLevel = 0,
        ScriptStart = 1,
        ScriptCount = 2,
    };

    // Runs an object's enter or leave script; the scene widget, which knows how, installs it.
    using ObjectScriptRunner = void (*)(CBaseSceneObject* object, int kind);
    // Returns the runner installed before.
    static ObjectScriptRunner SetObjectScriptRunner(ObjectScriptRunner runner);

    CLevel() = default;
    // Copies id, sounds, scripts, the focused object and the show flag; no scenes (Clone copies them).
    CLevel(const CLevel& other);
    // Ends the alpha effects running on the level's own objects, and only those.
    ~CLevel() override;

    virtual void RemoveScene(CScene& scene);
    // Sets the scene's parent level, then inserts right after `after` when it is a scene of the level,
    // else at the front.
    virtual void InsertScene(boost::intrusive_ptr<CScene> scene, CScene* after);

    std::string GetId() const { return m_Id; }
    const std::string& GetIdRef() const { return m_Id; }
    void SetId(std::string id) { m_Id = std::move(id); }
    // Indices 0 and 1; others read as empty and are not written.
    std::string GetSound(int index) const;
    void SetSound(std::string sound, int index);
    std::string GetLuaScript(int index) const;
    void SetLuaScript(std::string script, int index);
    void SetShowChildSceneAreas(bool show) { m_ShowChildSceneAreas = show; }
    bool GetShowChildSceneAreas() const { return m_ShowChildSceneAreas; }

    unsigned int EnumScenes() const { return static_cast<unsigned int>(m_Scenes.size()); }
    SceneList& GetScenes() { return m_Scenes; }
    const SceneList& GetScenes() const { return m_Scenes; }
    CScene* GetSceneById(const std::string& id);
    CLevel* Clone();
    void UpdateLinks();
    void ClearObjectsList();

    // Define "quest.on_box_take" in "qe_level" from the script and call it.
    void RunLevelScript();
    void RunStartLevelScript();

    CBaseSceneObject* FindObjectById(const std::string& id, bool searchGroups, bool includeRemoved);
    // Removes the last top-level object with the id (the focus is dropped first when it is that object
    // or one of its members).
    void RemoveObject(const std::string& id);
    // The level holds the object it focuses: scripts may take it out of its scene or group at any
    // time (its own enter script among them), and its leave script and hint must still find it.
    void UpdateFocusedObject(CBaseSceneObject* object);
    void UpdateHint(CBaseSceneObject* object);
    CBaseSceneObject* GetFocusedObject() const { return m_FocusedObject.get(); }
    // A scene tells its level that it let go of an object; a focus on it (or on one of its members)
    // is dropped.
    void OnObjectRemoved(const CBaseSceneObject& object);

    // The whole element appends its scenes. The state alone (stateOnly, as Save writes it) is put
    // back into the level's own scenes instead: scene flags, and object, member and area flags, hints
    // and colours, each applied to the element with the same id; an id the level does not have is
    // skipped (the first few with a log line each, the rest counted in one), and nothing is added or
    // removed. A state of another level is not applied at all. False when there is no element, and
    // for a state that names an id the level lacks or puts back none of its scenes (logged): a state
    // the level cannot use whole, which its caller may keep aside rather than save over.
    bool Load(zq::core::CSettingsGroup* element, bool stateOnly);
    // Writes a child element "level" of the element given.
    void Save(zq::misc::CXmlElement& parent, bool stateOnly);

private:
    bool RestoreState(const zq::core::CSettingsGroup& element);
    void RunScriptAsBoxTake(const std::string& script);
    void DropFocus();
    bool IsObjectOfScenes(const CBaseSceneObject* object) const;

    SceneList m_Scenes;
    std::string m_Id;
    std::string m_Sounds[2];
    std::string m_Scripts[ScriptCount];
    boost::intrusive_ptr<CBaseSceneObject> m_FocusedObject;
    bool m_ShowChildSceneAreas = true;
};

} // namespace qe
