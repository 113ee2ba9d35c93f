#pragma once

// One input of the texture alpha cache fuzz target. Shared with the ordinary tests, which replay
// the inputs kept under tests/data/alpha_cache/ through it.

#include "engine/graphics/TexturesAlpha.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

// The opacity of pixel number n by the record's runs, read independently of the engine.
inline bool AlphaRunAnswer(const uint8_t* file, const zq::graphics::AlphaRecord& record, uint64_t n)
{
    uint64_t total = 0;
    for (uint32_t at = 0; at + 1 < record.runBytes; at += 2) {
        uint16_t run;
        std::memcpy(&run, file + record.runs + at, sizeof(run));
        total += run & 0x7FFF;
        if (total > n)
            return (run & 0x8000) != 0;
    }
    return false;
}

// Loads the bytes as "properties/texturesalpha.bindump". An accepted file must find each record
// again by its own name and answer, for its first 4096 pixels and points around its picture, what
// its runs say. Returns whether the file was accepted; any memory fault or broken promise aborts.
inline bool CheckAlphaCacheInput(const uint8_t* data, std::size_t size)
{
    using zq::graphics::AlphaRecord;
    using zq::graphics::CTexturesAlpha;
    const auto copy = ExactCopy<uint8_t>(data, size);

    CTexturesAlpha& alpha = CTexturesAlpha::Instance();
    const bool loaded = alpha.LoadFromMemory(copy.get(), size);
    for (uint32_t i = 0; loaded && i < alpha.GetRecordCount(); ++i) {
        const AlphaRecord& record = alpha.GetRecord(i);
        if (alpha.FindRecord(record.name) != &record)
            std::abort();
        const int w = record.width;
        const int h = record.height;
        if (record.uniform) {
            for (int p : {-1, 0, 70000})
                if (alpha.IsOpaqueAt(record.name, p, p) != (record.value != 0))
                    std::abort();
            continue;
        }
        if (alpha.IsOpaqueAt(record.name, -1, 0) || alpha.IsOpaqueAt(record.name, 0, -1) ||
            alpha.IsOpaqueAt(record.name, w, 0) || alpha.IsOpaqueAt(record.name, 0, h))
            std::abort();
        const uint64_t pixels = uint64_t(w) * uint64_t(h);
        for (uint64_t n = 0; n < pixels && n < 4096; ++n) {
            const bool rows = record.order == AlphaRecord::OrderRows;
            const int x = static_cast<int>(rows ? n % w : n / h);
            const int y = static_cast<int>(rows ? n / w : n % h);
            if (alpha.IsOpaqueAt(record.name, x, y) != AlphaRunAnswer(copy.get(), record, n))
                std::abort();
        }
    }
    alpha.Release();
    return loaded;
}

} // namespace zqfuzz
