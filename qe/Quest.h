#pragma once

#include "qe/Level.h"
#include "qe/TreeNode.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <string>

namespace qe {

// Every level of the game, read from and written to "properties/quest.xml". Main thread only.
class CQuest : public CTreeNode {
public:
    using LevelList = std::list<boost::intrusive_ptr<CLevel>>;

    CQuest() = default;
    // Shares the levels of the other quest.
    CQuest(const CQuest& other) = default;
    ~CQuest() override;

    virtual void RemoveLevel(CLevel& level);
    // Right after `after` when it is a level of the quest, else at the front.
    virtual void InsertLevel(boost::intrusive_ptr<CLevel> level, CLevel* after);

    // Replaces the levels with those of "properties/quest.xml" (through the resource pack); false,
    // with no levels, when the file cannot be read.
    bool Load();
    // Writes every level to the file; false when it could not be written (the writer logs why).
    bool Save(const std::string& path);
    // The same document as text.
    std::string SaveText();

    unsigned int EnumLevels() const { return static_cast<unsigned int>(m_Levels.size()); }
    LevelList& GetLevels() { return m_Levels; }
    const LevelList& GetLevels() const { return m_Levels; }
    CLevel* GetLevelById(const std::string& id);

    // The levels of a quest document already read.
    void LoadFrom(const zq::core::CSettingsGroup& document);

private:
    LevelList m_Levels;
};

} // namespace qe
