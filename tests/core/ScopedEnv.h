#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace zqtest {

// Sets or unsets environment variables for one scope and restores them afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (const auto& [name, value] : m_Saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // A null value unsets the variable.
    void Set(const std::string& name, const char* value)
    {
        if (!m_Saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            m_Saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }

    // No language anywhere in the environment: the "C" locale.
    void ClearLocale()
    {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            Set(name, nullptr);
    }

private:
    std::map<std::string, std::optional<std::string>> m_Saved;
};

} // namespace zqtest
