#pragma once

#include <cstdint>
#include <string>

namespace zq::lua {
class CLua;
}

namespace zq::gui {

// The Lua side of a scripted window or widget: a host, the name of a table of handler functions
// (a dotted global path), and for each handler whether the table has it, looked up once per table
// setting. Full names are built as "<table>.<handler>" without any length limit.
class CLuaHandlerTable {
public:
    enum Handler : int {
        OnChar,
        OnKeyDown,
        OnKeyUp,
        OnMouseMove,
        OnMouseDown,
        OnMouseUp,
        OnDoubleClick,
        OnMouseWheel,
        OnChildAction,
        DoDraw,
        DoUpdate,
        HandlerCount
    };

    static const char* HandlerName(Handler handler);

    // The host of that name (none when no host has it now); the lookups start over.
    void SetLua(const std::string& hostName);
    // Found again by name at each use, so a host destroyed meanwhile is never called.
    lua::CLua* GetHost() const;
    // The lookups start over.
    void SetTable(const std::string& name);
    const std::string& GetTable() const { return m_Table; }
    // "<table>.<name>".
    std::string FullName(const char* name) const { return m_Table + "." + name; }
    // Whether the handler can be called: a host, a table, and the function there (looked up once).
    bool Has(Handler handler);

private:
    std::string m_HostName; // empty when no host had the name
    std::string m_Table;
    uint8_t m_Exists[HandlerCount] = {};
};

} // namespace zq::gui
