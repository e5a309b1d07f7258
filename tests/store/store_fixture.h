// SPDX-License-Identifier: GPL-3.0-or-later
// A private home for one store test, with the run's settings pointed at its recover directory
// and put back afterwards.
#pragma once

#include "store/settings.h"
#include "tests/support/private_home.h"

class StoreTest : public PrivateHomeTest {
 protected:
  void SetUp() override {
    PrivateHomeTest::SetUp();
    savedSettings_ = Settings;
    Settings.VOKDirectory = recoverDir_;
    CurrentDriveRoot = "/";
  }

  void TearDown() override {
    Settings = savedSettings_;
    PrivateHomeTest::TearDown();
  }

  SettingsRecord savedSettings_;
};
