-- Settings documents and groups a script makes are owned by shared pointers from the start: every
-- other holder (a level host's handle, a tree, a pointer, a call) takes a share, so each keeps them
-- whole whoever lets go first. The level engine of this test's game keeps the document it is
-- started with (scripts/game_engine/quest.lua: kept = settings).
local core = zq.core

local ways_to_lose = {
    collected = function(value) end,
    freed = free,
}
for name, lose in pairs(ways_to_lose) do
    local host = zq.lua.CLua("level", false)
    zq.lua.BindZQ(host)
    do
        local document = core.CSettings()
        document.AddValue("hint", "lamp")
        assert(qe.StartLevel(host, nil, nil, "OnLevelEnd", document, "", "", "", false) == 1, name)
        lose(document)
    end
    collect()
    assert(host.Run("assert(kept.GetValue('hint').c_str() == 'lamp')"), name)
    -- The level host lets go last: the document goes with its handle.
    local groups = live("groups")
    assert(host.Run("kept = nil collectgarbage() collectgarbage()"), name)
    assert(live("groups") == groups - 1, name)
    host = nil
    collect()
end

-- A group the script made, shared by a tree and by a pointer, freed by its value: both keep it.
do
    local tree = core.CSettingsGroup("tree")
    local leaf = core.CSettingsGroup("leaf")
    local pointer = core.SettingsGroupPtrT(leaf)
    tree.AddChild(core.SettingsGroupPtrT(leaf), "")
    free(leaf)
    collect()
    assert(pointer.get().GetId().c_str() == "leaf")
    assert(tree.GetChild("leaf", false).GetId().c_str() == "leaf")
end
collect()
