/*
 * Checks that a spinning coin turns about a world axis even when its parent is tilted. Each case
 * builds a fresh runtime with a turned holder and a coin under it, steps it ten times and compares
 * the world rotation with one computed by hand. It then turns the holder and checks that one more
 * step still adds the same world turn.
 */
#include <gtest/gtest.h>

#include "missions/CoinRotation.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// A pickup spins about a world axis whatever its holder's own turn, by its angle every step.
TEST(CoinRotation, SpinsAboutTheWorldAxisUnderATurnedParent) {
    struct Case {
        bool x, y, z;
        Vector3 axis;
    };
    for (const Case& c :
         {Case{false, true, false, Vector3::up()}, Case{true, false, false, Vector3::right()},
          Case{false, false, true, Vector3::forward()}}) {
        Runtime runtime;
        GameObject* holder = runtime.CreateObject("Holder");
        holder->transform().set_rotation(Quaternion::Euler(30, 45, 10));
        GameObject* coin = runtime.CreateObject("Coin", &holder->transform());
        coin->transform().set_localRotation(Quaternion::Euler(0, 20, 0));
        auto* spin = coin->AddComponent<CoinRotation>();
        // Three degrees a step, so the ten frames below add up to the 30 degrees expected.
        spin->rotation = 3;
        spin->x = c.x;
        spin->y = c.y;
        spin->z = c.z;
        const Quaternion start = coin->transform().rotation();
        for (int step = 0; step < 10; ++step) {
            runtime.Frame(0.02); // one physics step
        }
        // Multiplying on the left applies the turn in world space. On the right it would turn
        // about the coin's own tilted axes.
        const Quaternion expected = Quaternion::AngleAxis(30, c.axis) * start;
        EXPECT_LT(Quaternion::Angle(coin->transform().rotation(), expected), 0.2f)
            << "about " << c.axis.x << ", " << c.axis.y << ", " << c.axis.z;
        // Turning the holder carries the coin with it, so the next step is measured from a newly
        // read rotation.
        holder->transform().set_rotation(Quaternion::identity()); // a holder turned meanwhile
        const Quaternion turned = coin->transform().rotation();
        runtime.Frame(0.02);
        EXPECT_LT(Quaternion::Angle(coin->transform().rotation(),
                                    Quaternion::AngleAxis(3, c.axis) * turned),
                  0.2f);
    }
}

} // namespace
} // namespace cd
