#include "engine/core/SettingsRefCountedConstString.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using zq::core::CSettingsRefCountedConstString;
using Value = CSettingsRefCountedConstString;

namespace {

// A text of the given length that no other test uses.
std::string Unique(size_t length)
{
    static int n = 0;
    std::string text = "v" + std::to_string(n++) + "_";
    text.resize(length, 'x');
    return text;
}

// Leaves the pool without unreferenced entries: releasing one large text makes over half of a pool
// of more than 4096 bytes garbage, so that release sweeps.
void SweepGarbage()
{
    { Value large(Unique(5000)); }
    ASSERT_EQ(Value::GetTotalBytes(), Value::GetLiveBytes());
}

} // namespace

TEST(SettingsValuePool, EqualTextsShareOneEntry)
{
    const Value a(std::string("button"));
    const Value b("button");
    Value c(a);
    EXPECT_EQ(&a.Get(), &b.Get());
    EXPECT_EQ(&c.Get(), &a.Get());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == std::string("button"));
    c = "other";
    EXPECT_FALSE(c == a);
    EXPECT_TRUE(a < c);
    EXPECT_TRUE(a < std::string("buttons"));
    EXPECT_EQ(Value().Get(), "");
    EXPECT_EQ(&Value().Get(), &Value("").Get());
    EXPECT_EQ(&Value(nullptr).Get(), &Value().Get());
    // Long texts and texts with the same length go through the same rules.
    const std::string longText(300, 'L');
    EXPECT_EQ(&Value(longText).Get(), &Value(longText.c_str()).Get());
}

TEST(SettingsValuePool, CountsBytesOfEntriesAndReferences)
{
    SweepGarbage();
    const uint32_t total = Value::GetTotalBytes();
    const uint32_t live = Value::GetLiveBytes();
    const std::string text = Unique(9);
    {
        Value a(text);
        Value b(a);
        EXPECT_EQ(Value::GetTotalBytes(), total + 10);
        EXPECT_EQ(Value::GetLiveBytes(), live + 10);
    }
    // The last release keeps the entry while the pool is small.
    EXPECT_EQ(Value::GetTotalBytes(), total + 10);
    EXPECT_EQ(Value::GetLiveBytes(), live);
    const Value again(text);
    EXPECT_EQ(Value::GetTotalBytes(), total + 10);
    EXPECT_EQ(Value::GetLiveBytes(), live + 10);
}

TEST(SettingsValuePool, SweepRunsAboveTenPercentGarbage)
{
    zqtest::TempDir dir;
    const std::string logPath = dir.File("log.zqlog");
    // Opened after the sweep that empties the pool: its lines are on the disk at once and belong to
    // no case below.
    SweepGarbage();
    zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(logPath));

    // Fill the pool to exactly 5000 bytes, all referenced.
    std::vector<std::unique_ptr<Value>> held;
    std::vector<std::unique_ptr<Value>> garbage;
    for (int i = 0; i < 6; ++i)
        garbage.push_back(std::make_unique<Value>(Unique(99)));  // 100 bytes each
    while (Value::GetTotalBytes() < 5000) {
        const uint32_t room = 5000 - Value::GetTotalBytes();
        held.push_back(std::make_unique<Value>(Unique(room > 900 ? 899 : room - 1)));
    }
    ASSERT_EQ(Value::GetTotalBytes(), 5000u);
    ASSERT_EQ(Value::GetLiveBytes(), 5000u);

    // 500 unreferenced bytes are 10 percent: nothing is swept.
    for (int i = 0; i < 5; ++i)
        garbage[i].reset();
    EXPECT_EQ(Value::GetTotalBytes(), 5000u);
    EXPECT_EQ(Value::GetLiveBytes(), 4500u);
    EXPECT_EQ(zqtest::ReadFile(logPath).find("gc start"), std::string::npos);

    // 600 are 12 percent: the release sweeps every unreferenced entry.
    garbage[5].reset();
    EXPECT_EQ(Value::GetTotalBytes(), 4400u);
    EXPECT_EQ(Value::GetLiveBytes(), 4400u);
    zq::diag::CLog::Instance().Flush();
    const std::string log = zqtest::ReadFile(logPath);
    EXPECT_NE(log.find("[core][0]: CSettingsRefCountedConstString strings gc start. bytes: 5000\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("[core][0]: CSettingsRefCountedConstString strings gc end. bytes: 4400\n"), std::string::npos)
        << log;
    // Held handles still read their texts.
    for (const auto& v : held)
        EXPECT_EQ(v->Get()[0], 'v');
    zq::diag::CLog::Instance().Close();
}

TEST(SettingsValuePool, AssignmentHoldsTheNewTextBeforeReleasingTheOld)
{
    // The old handle's release may sweep; the text being assigned must survive that sweep even when
    // it had no reference before.
    SweepGarbage();
    const std::string kept = Unique(20);
    { Value once(kept); }  // pooled, unreferenced
    std::vector<std::unique_ptr<Value>> big;
    for (int i = 0; i < 30; ++i)
        big.push_back(std::make_unique<Value>(Unique(199)));
    Value handle(*big.back());
    big.resize(26);  // 800 of ~6000 bytes unreferenced, no sweep yet
    handle = kept;   // releasing the last 200-byte text sweeps
    EXPECT_EQ(handle.Get(), kept);
    EXPECT_EQ(Value::GetTotalBytes(), Value::GetLiveBytes());
    EXPECT_EQ(&handle.Get(), &Value(kept).Get());
}
