#pragma once

#include "engine/misc/PooledName.h"

#include <string_view>

namespace zq::core {

// Whether a name read from a file is the expected name: the whole name, ignoring ASCII case.
bool NameIs(std::string_view found, const char* expected);

// The base of every resource declaration read from the declaration files.
class Declaration {
public:
    virtual ~Declaration() = default;

    // One attribute of the declaration's start tag.
    virtual void OnAttribute(std::string_view name, std::string_view value) = 0;
    // After the last attribute of the start tag.
    virtual void OnAttributesEnd() = 0;

    const misc::PooledName& GetId() const { return m_Id; }
    void SetId(const misc::PooledName& id) { m_Id = id; }
    int GetFlags() const { return m_Flags; }
    void SetFlags(int flags) { m_Flags = flags; }

protected:
    misc::PooledName m_Id;
    int m_Flags = 0;
};

} // namespace zq::core
