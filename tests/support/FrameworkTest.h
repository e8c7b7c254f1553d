#pragma once
// Fixture for framework tests: a clean process state before and after each test, the log captured.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zelvane/core/zvClock.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zv.h"

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::resetForTests();
        zv::setClock(&clock);
        zvLog::setTrace(false);
        zvLog::setObserver([this](const std::string& l) { logLines.push_back(l); });
    }
    void TearDown() override {
        zvLog::setObserver(nullptr);
        zv::resetForTests();
        zvLog::setTrace(true);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    zv::ManualClock clock;
    std::vector<std::string> logLines;
};

/// A framework test with an application root (not booted) for objects to live under.
class RootedTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        root = std::make_unique<zvApp>();
    }
    void TearDown() override {
        root.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<zvApp> root;
};
