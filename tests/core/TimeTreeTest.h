#pragma once

#include "engine/core/TimeManager.h"
#include "engine/platform/sys/Clock.h"

#include <gtest/gtest.h>

// A fresh time tree on a fake clock. The first update lands exactly on the manager's initial
// 20 ms offset, so afterwards the application time is 0 and each step equals the time advanced.
class TimeTreeTest : public ::testing::Test {
protected:
    TimeTreeTest()
    {
        zq::core::CTimeManager::DestroyInstance();
        Manager();
        Frame(20.0);
        EXPECT_EQ(Manager().GetTime(), 0);
    }
    ~TimeTreeTest() override { zq::core::CTimeManager::DestroyInstance(); }

    static zq::core::CTimeManager& Manager() { return zq::core::CTimeManager::Instance(); }
    void Frame(double ms)
    {
        m_Clock.Advance(ms);
        Manager().Update();
    }

    zq::platform::FakeClock m_Clock{1000.0};
};
