-- A path holding a NUL character is refused wherever a script's text becomes a path: the system
-- would read it only up to the NUL and act on another file. The test gives paths_dir (an empty
-- folder) and video_file. Each call below is made with the path of a file that is there followed by
-- "\0x"; cut at the NUL, the path would name that file.
local dir = paths_dir
local nul = 'holds a NUL character'

local function write(name, bytes)
    local file = assert(io.open(dir .. '/' .. name, 'wb'))
    file:write(bytes)
    file:close()
end

-- Every file of the folder with its bytes, in name order.
local function snapshot()
    local names = {}
    for name in lfs.dir(dir) do
        if name ~= '.' and name ~= '..' then
            names[#names + 1] = name
        end
    end
    table.sort(names)
    for i, name in ipairs(names) do
        local file = assert(io.open(dir .. '/' .. name, 'rb'))
        names[i] = name .. '=' .. file:read('*a')
        file:close()
    end
    return table.concat(names, '\n')
end

local function document(root)
    local writer = zq.misc.CXmlWriter()
    zq.misc.CXmlElement(writer, root).Flush()
    return writer
end

-- A save named 'a\0b.sav' is not written as 'a', and KeepRefused given that name does not set 'a'
-- aside: both are refused, and 'a' stays as it is.
do
    local before = snapshot()
    local function save() return tavo.CSavesFile.Save(document('save'), dir .. '/a\0b.sav') end
    assert(reported(save, nul) == false)
    assert(snapshot() == before)
    write('a', 'the player\'s save')
    before = snapshot()
    reported(function() tavo.CSavesFile.KeepRefused(dir .. '/a\0b.sav', 'refused by the level') end, nul)
    assert(snapshot() == before)
    -- The same save without the NUL is written.
    assert(tavo.CSavesFile.Save(document('save'), dir .. '/ab.sav') == true)
    assert(snapshot() ~= before)
    os.remove(dir .. '/a')
    os.remove(dir .. '/ab.sav')
end

write('v.xml', '<?xml version="1.0"?>\n<save/>')
write('v.sav', '<?xml version="1.0"?>\n<save/>')
write('v.lua', 'touched = (touched or 0) + 1')
assert(zq.misc.Compress(dir .. '/v.xml', dir .. '/v.gz'))
assert(zq.replay.g_Record.Instance().SaveEvents(dir .. '/v.rpl'))

-- A path the script built as an object goes through whole too.
local makers = {
    text = function(path) return path .. '\0x' end,
    string = function(path)
        local s = std.string(path)
        s.push_back('\0')
        s.append('x')
        return s
    end,
    wstring = function(path) return std.wstring(path) + std.wstring(3, '\0') end,
}

-- Bound declarations that take a path, each way a text gets there: a C text (the binding refuses
-- it), a std::string handed on as C text (the settings refuse it) or made wide, a std::wstring (the
-- file layer refuses both). Each answers true with the NUL-free path (those that answer nothing,
-- nothing); writes says that it changes the folder then.
local host = zq.lua.CLua.GetLua('main')
local quest = qe.CQuest()
local watcher = zq.misc.CFileWatcher(false, 1000)
local playback, record = zq.replay.g_Playback.Instance(), zq.replay.g_Record.Instance()
local function ran(load)
    return function(p)
        local before = touched or 0
        load(p)
        return (touched or 0) > before
    end
end
local declarations = {
    {'tavo.CSavesFile.Save', 'wstring', 'v.sav', writes = true,
     function(p) return tavo.CSavesFile.Save(document('save'), p) end},
    {'tavo.CSavesFile.KeepRefused', 'wstring', 'v.sav', writes = true,
     function(p) return tavo.CSavesFile.KeepRefused(p, 'refused by the level') end},
    {'tavo.CSavesFile.Load', 'wstring', 'v.sav',
     function(p) return tavo.CSavesFile.Load(p, 'save', zq.core.CSettings()) end},
    {'CXmlWriter.SaveToFile', 'wstring', 'v.xml', writes = true,
     function(p) return document('saved').SaveToFile(p) end},
    {'CSettings.LoadXml', 'string', 'v.xml', function(p) return zq.core.CSettings().LoadXml(p) end},
    {'CSettings.LoadXmlDirect', 'wstring', 'v.xml',
     function(p) return zq.core.CSettings().LoadXmlDirect(p) end},
    {'qe.CQuest.Save', 'string', 'v.xml', writes = true, function(p) return quest.Save(p) end},
    {'zq.misc.Compress (source)', 'wstring', 'v.xml', writes = true,
     function(p) return zq.misc.Compress(p, dir .. '/out') end},
    {'zq.misc.Compress (destination)', 'wstring', 'v.xml', writes = true,
     function(p) return zq.misc.Compress(dir .. '/v.sav', p) end},
    {'zq.misc.Uncompress (source)', 'wstring', 'v.gz', writes = true,
     function(p) return zq.misc.Uncompress(p, dir .. '/out') end},
    {'zq.misc.Uncompress (destination)', 'wstring', 'v.xml', writes = true,
     function(p) return zq.misc.Uncompress(dir .. '/v.gz', p) end},
    {'zq.misc.CheckExistPath', 'wstring', 'v.xml', function(p) return zq.misc.CheckExistPath(p) end},
    {'zq.misc.CalcFileCRC', nil, 'v.xml', function(p)
        local crc = zq.misc.CalcFileCRC(p)
        return crc and crc ~= -1
    end},
    {'CFileWatcher.WatchFile', 'wstring', 'v.xml', function(p) return watcher.WatchFile(p, false) end},
    {'CPlayback.LoadEvents', nil, 'v.rpl', function(p) return playback.LoadEvents(p) end},
    {'CRecord.SaveEvents', nil, 'v.xml', writes = true, function(p) return record.SaveEvents(p) end},
    {'CLua.LoadScript', nil, 'v.lua', ran(function(p) host.LoadScript(p) end)},
    {'CLua.LoadLuaScripts', nil, '', ran(function(p) host.LoadLuaScripts(p) end)},
    {'COpaqueVideo.LoadFromFile', nil, video_file,
     function(p) return zq.graphics.COpaqueVideo().LoadFromFile(p) end},
}

for _, d in ipairs(declarations) do
    local name, takes, file, call = d[1], d[2], d[3], d[4]
    local path = file:sub(1, 1) == '/' and file or dir .. '/' .. file
    for kind, make in pairs(makers) do
        if kind == 'text' or kind == takes then
            local before = snapshot()
            local touched_before = touched
            local result = reported(function() return call(make(path)) end, nul)
            local case = name .. ' with a ' .. kind .. ' holding a NUL'
            assert(result == nil or result == false, case .. ' answered ' .. tostring(result))
            assert(snapshot() == before, case .. ' changed the folder')
            assert(touched == touched_before, case .. ' ran a script')
        end
    end
    local before = snapshot()
    local result = call(path)
    assert(result == true or (result == nil and d.writes), name .. ' failed with its path')
    assert((snapshot() ~= before) == (d.writes == true), name .. ' with its path')
    take_log()
end
