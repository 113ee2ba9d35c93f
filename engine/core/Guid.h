#pragma once

#include <cstdint>
#include <string>

namespace zq::core {

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// A new random (version 4) GUID from the system's random source. False when the source fails.
bool CreateGUID(GUID& guid);

// The GUID as 32 lower-case hexadecimal digits: Data1, Data2, Data3 and the bytes of Data4, each
// with its leading zeros. The fixed width matters: profile files are named by this text, and
// without the zeros two different GUIDs could read the same.
std::string GUIDToString(const GUID& guid);

// A new GUID's text in a buffer that the next call overwrites; empty when no GUID could be made.
const char* CreateGUIDString();

} // namespace zq::core
