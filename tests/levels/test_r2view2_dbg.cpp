/*
 * Plays R2View2 from the top's return through closing the popup to a tap on cone 7, printing
 * positions, scale, opacity and R2CONE_NO instead of asserting them.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "tests/levels/test_r2view2_support.h"
namespace {
using steptest::R2View2Test;
// The close time is taken before the tap, so kListAtRight counts from the tap; the list turns back
// on reaching its right end, so a later wait would move cone 7.
TEST_F(R2View2Test, Dbg) {
    enterWithVideoLoaded();
    reachMachineStage(R2View2::kTopBack);
    tapTop();
    until(driver.time(), kCloseReady);
    const double closed = driver.time();
    std::cout << "close " << popupClose().worldCenter.x << "," << popupClose().worldCenter.y << " sc " << popupClose().scaleX << "\n";
    driver.tap(popupClose().worldCenter);
    std::cout << "popup op " << popup().opacity << "\n";
    until(closed, kListAtRight);
    std::cout << "inner " << coneList()->getInnerContainerPosition().x << " pos " << describe(coneList()).position.x << "\n";
    std::cout << "c7 " << coneButton(7).worldCenter.x << "," << coneButton(7).worldCenter.y << " badge " << badgeShown(7) << "\n";
    driver.tap(coneButton(7).worldCenter);
    std::cout << "cone " << R2CONE_NO << "\n";
}
}
