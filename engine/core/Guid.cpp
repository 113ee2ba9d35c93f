/*
 * Makes random GUIDs from 16 bytes of platform randomness and writes them as fixed-width
 * hexadecimal text. CreateGUIDString chains the two into a static buffer.
 */
#include "engine/core/Guid.h"

#include "engine/platform/sys/Random.h"

#include <cstdio>
#include <cstring>

namespace zq::core {

bool CreateGUID(GUID& guid)
{
    uint8_t bytes[16];
    if (!platform::ReadRandomBytes(bytes, sizeof(bytes)))
        return false;
    // The bytes go into the fields in host byte order.
    std::memcpy(&guid.Data1, bytes, 4);
    std::memcpy(&guid.Data2, bytes + 4, 2);
    std::memcpy(&guid.Data3, bytes + 6, 2);
    std::memcpy(guid.Data4, bytes + 8, 8);
    // Version 4 (random) and the standard variant, as the system's GUID generator marks them.
    guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);
    guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
    return true;
}

std::string GUIDToString(const GUID& guid)
{
    // 8 + 4 + 4 + 8×2 = 32 digits, plus the terminator.
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                  static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

const char* CreateGUIDString()
{
    static char buffer[33];
    // Cleared first, so a failed creation returns empty text rather than the previous GUID.
    buffer[0] = '\0';
    GUID guid{};
    if (CreateGUID(guid)) {
        const std::string text = GUIDToString(guid);
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    return buffer;
}

} // namespace zq::core
