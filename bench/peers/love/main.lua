-- The renderer benchmark's reference scene drawn by LÖVE: 2000 rotated, tinted, alpha-blended
-- 64 x 64 quads alternating between 8 canvases at 1024 x 768, the same quads in the same order as
-- bench/Renderer.cpp draws (same generator, same textures). Runs a few frames to warm up, then
-- `frames` frames (the first argument, 300 by default), and prints one line:
--   reference-scene frames <n> seconds <wall time of the n frames> faults <page faults meanwhile>
-- then quits. bench_Renderer runs it; `love bench/peers/love [frames]` runs it alone.

local kWidth, kHeight = 1024, 768
local kQuads, kTextures, kSize = 2000, 8, 64
local kWarmUp = 10

-- Minor and major page faults of the whole process (every thread), from /proc/self/stat.
local function pageFaults()
    local file = io.open("/proc/self/stat", "r")
    if not file then
        return 0
    end
    local line = file:read("*l")
    file:close()
    -- The fields after the command name (which is in parentheses and may hold spaces).
    local rest = line:match("%) (.*)$")
    local fields = {}
    for word in rest:gmatch("%S+") do
        fields[#fields + 1] = word
    end
    -- minflt is field 10 and majflt field 12 of the whole line; state (field 3) is rest's first.
    return tonumber(fields[8]) + tonumber(fields[10])
end

-- The benchmark's generator: seed = seed * 1664525 + 1013904223 (mod 2^32), next = seed >> 8.
-- Products stay below 2^53, so doubles hold them exactly.
local seed = 12345
local function nextValue()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return math.floor(seed / 256)
end

local quads = {}
local function makeScene()
    local half = kSize / 2
    for i = 0, kQuads - 1 do
        local cx = half + nextValue() % (kWidth - kSize)
        local cy = half + nextValue() % (kHeight - kSize)
        local angle = (nextValue() % 3600) * 3.14159265 / 1800
        -- 0x80000000 | (n & 0x7FFFFFFF) | 0x00404040 with n below 2^24: alpha 0x80.
        local n = nextValue()
        local r = math.floor(n / 65536) % 256
        local g = math.floor(n / 256) % 256
        local b = n % 256
        local function lift(c)
            return c % 128 >= 64 and c or c + 64
        end
        quads[#quads + 1] = {
            x = cx, y = cy, angle = angle, texture = i % kTextures + 1,
            r = lift(r) / 255, g = lift(g) / 255, b = lift(b) / 255, a = 128 / 255,
        }
    end
end

-- Texture t: a soft disc whose colour depends on t, transparent at the corners.
local kTint = {0xFF8040, 0x40FF80, 0x8040FF, 0xFFFFFF, 0xFFFF40, 0x40FFFF, 0xFF40FF, 0x808080}
local canvases = {}
local function makeTextures()
    for t = 1, kTextures do
        local tint = kTint[t]
        local data = love.image.newImageData(kSize, kSize)
        data:mapPixel(function(x, y)
            local dx, dy = x - kSize / 2 + 0.5, y - kSize / 2 + 0.5
            local d = math.sqrt(dx * dx + dy * dy) / (kSize / 2)
            local alpha = d >= 1 and 0 or math.floor(255 * (1 - d * d))
            return math.floor(tint / 65536) % 256 / 255, math.floor(tint / 256) % 256 / 255, tint % 256 / 255,
                alpha / 255
        end)
        local image = love.graphics.newImage(data)
        local canvas = love.graphics.newCanvas(kSize, kSize)
        canvas:setFilter("linear", "linear")
        love.graphics.setCanvas(canvas)
        love.graphics.clear(0, 0, 0, 0)
        love.graphics.setBlendMode("replace")
        love.graphics.draw(image)
        love.graphics.setCanvas()
        canvases[t] = canvas
    end
    love.graphics.setBlendMode("alpha")
end

local function frame()
    love.graphics.clear(0, 0, 0, 1)
    local half = kSize / 2
    for i = 1, #quads do
        local q = quads[i]
        love.graphics.setColor(q.r, q.g, q.b, q.a)
        love.graphics.draw(canvases[q.texture], q.x, q.y, q.angle, 1, 1, half, half)
    end
    love.graphics.present()
end

function love.run()
    local frames = tonumber(love.arg.parseGameArguments(arg)[1]) or 300
    makeScene()
    makeTextures()
    return function()
        for _ = 1, kWarmUp do
            frame()
        end
        love.event.pump()
        local faults = pageFaults()
        local start = love.timer.getTime()
        for _ = 1, frames do
            frame()
        end
        -- Reading a pixel back waits until everything drawn before has been drawn.
        canvases[1]:newImageData(1, 1, 0, 0, 1, 1)
        local seconds = love.timer.getTime() - start
        faults = pageFaults() - faults
        io.write(string.format("reference-scene frames %d seconds %.6f faults %d\n", frames, seconds, faults))
        io.flush()
        return 0
    end
end
