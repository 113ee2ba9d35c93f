// What a test program gives the tools and games it starts.

#include "tools/ToolRun.h"

#include "support/SanitizerOptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace toolruntest {

// The options in force for a runtime given these ASAN_OPTIONS: a later value of a name wins.
std::map<std::string, std::string> InForce(const std::string& options)
{
    std::map<std::string, std::string> values;
    std::istringstream in(options);
    for (std::string option; std::getline(in, option, ':');) {
        const size_t equals = option.find('=');
        if (equals != std::string::npos)
            values[option.substr(0, equals)] = option.substr(equals + 1);
    }
    return values;
}

} // namespace toolruntest

// A leak or a memory fault in a tool a test starts ends the tool by SIGABRT: ended with status 1, it
// would pass for the tool's refusal of its input. So it is when a test program runs directly, not only
// under the sanitizer preset of ctest, which sets the options itself; options the environment gives
// win over ours.
TEST(ToolRun, ToolsStartedUnderTheSanitizersAbortOnTheirErrors)
{
    using toolruntest::InForce;
    const std::map<std::string, std::string> ours = {
        {"abort_on_error", "1"}, {"detect_leaks", "1"}, {"intercept_tls_get_addr", "0"}};
    const struct {
        const char* given;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {nullptr, ours},
        {"", ours},
        {"verbosity=0", {{"abort_on_error", "1"}, {"detect_leaks", "1"}, {"intercept_tls_get_addr", "0"}, {"verbosity", "0"}}},
        {"detect_leaks=0", {{"abort_on_error", "1"}, {"detect_leaks", "0"}, {"intercept_tls_get_addr", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(none)");
        EXPECT_EQ(InForce(zqtest::AsanOptionsForChildren(c.given)), c.expected);
    }
#if defined(__SANITIZE_ADDRESS__)
    // What a started program finds in its environment.
    const zqtest::TempDir folder;
    const tooltest::ToolRun run = tooltest::RunTool(folder.Path(), "sh -c 'printf %s \"$ASAN_OPTIONS\" >&2'");
    ASSERT_EQ(run.status, 0);
    std::map<std::string, std::string> seen = InForce(run.err);
    for (const auto& [name, value] : ours)
        EXPECT_EQ(seen[name], value) << name << " in " << run.err;
#endif
}
