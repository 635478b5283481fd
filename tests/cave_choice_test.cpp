// The title's cave choices without a window: the day's seed, the settings line, the button's order.
#include "app/cave_choice.h"

#include <gtest/gtest.h>

#include <set>

// Checks how a cave is chosen, from the number that seeds it to the text on the title's button.
// Both seed makers must give a number from 1 to 999999, because 0 stands for the classic cave
// throughout: the setting "0" reads as Classic and caveName(0) is "Classic cave". The setting
// parser fills a CaveSetting only when it accepts the text, and the button steps round a closed
// ring of choices.
TEST(DailyCave, OneSeedPerDateTheSameForEveryone) {
    EXPECT_EQ(dailyCaveSeed(2027, 1, 4), dailyCaveSeed(2027, 1, 4));
    // A year of days: each its own cave, never the classic one, all short enough to type.
    std::set<std::uint32_t> seeds;
    int days = 0;
    for (int month = 1; month <= 12; ++month) {
        // Day 31 is asked of each month, 31 February included, so the seed must come from the
        // plain numbers without a calendar check: 12 x 31 = 372 dates, 372 seeds.
        for (int day = 1; day <= 31; ++day) {
            const std::uint32_t seed = dailyCaveSeed(2027, month, day);
            EXPECT_NE(seed, 0u);
            EXPECT_LE(seed, 999999u);
            seeds.insert(seed);
            ++days;
        }
    }
    EXPECT_EQ(seeds.size(), static_cast<std::size_t>(days));
    // Dates that read alike as digits are still different days.
    EXPECT_NE(dailyCaveSeed(2027, 1, 11), dailyCaveSeed(2027, 11, 1));
    EXPECT_NE(dailyCaveSeed(2027, 1, 4), dailyCaveSeed(2028, 1, 4));
}

TEST(FreshCave, NeighbouringTicksGiveDifferentPlayableSeeds) {
    std::set<std::uint32_t> seeds;
    for (std::uint64_t tick = 0; tick < 1000; ++tick) {
        const std::uint32_t seed = freshCaveSeed(1767225600000000000ull + tick);
        EXPECT_NE(seed, 0u) << tick;
        EXPECT_LE(seed, 999999u) << tick;
        seeds.insert(seed);
    }
    // A few clashes are allowed here, unlike for dates: at least 991 of the 1000 ticks must
    // differ.
    EXPECT_GT(seeds.size(), 990u);
}

TEST(CaveSetting, ReadsClassicNewDailyAndSeeds) {
    struct Case {
        const char* text;
        bool accepted;
        CaveChoice choice;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {"classic", true, CaveChoice::Classic, 0},     {" New ", true, CaveChoice::New, 0},
        {"DAILY", true, CaveChoice::Daily, 0},         {"2027", true, CaveChoice::Same, 2027},
        {"0", true, CaveChoice::Classic, 0},           {"", false, CaveChoice::Classic, 0},
        {"same", false, CaveChoice::Classic, 0},       {"-3", false, CaveChoice::Classic, 0},
        {"4294967296", false, CaveChoice::Classic, 0}, {"new cave", false, CaveChoice::Classic, 0},
    };
    for (const Case& c : cases) {
        // Starts from a value that no case yields, so a refused text that still wrote something
        // shows up, and so does "DAILY" leaving the 77 in place.
        CaveSetting setting{CaveChoice::Daily, 77};
        EXPECT_EQ(parseCaveSetting(c.text, setting), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(setting.choice, c.choice) << c.text;
            EXPECT_EQ(setting.seed, c.seed) << c.text;
        } else {
            EXPECT_EQ(setting.choice, CaveChoice::Daily) << "untouched: " << c.text;
            EXPECT_EQ(setting.seed, 77u) << "untouched: " << c.text;
        }
    }
}

TEST(CaveButton, StepsThroughEveryChoiceBothWaysAndNamesTheCave) {
    CaveChoice choice = CaveChoice::Classic;
    std::set<CaveChoice> seen;
    // Four steps that end on Classic again and meet four different choices prove that the ring
    // leaves none out and repeats none.
    for (int i = 0; i < 4; ++i) {
        seen.insert(choice);
        EXPECT_EQ(previousCaveChoice(nextCaveChoice(choice)), choice);
        choice = nextCaveChoice(choice);
    }
    EXPECT_EQ(choice, CaveChoice::Classic);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(caveName(0), "Classic cave");
    EXPECT_EQ(caveName(2027), "Cave 2027");
    EXPECT_EQ(caveButtonLabel(CaveChoice::Classic, 0), "< Classic cave >");
    EXPECT_EQ(caveButtonLabel(CaveChoice::New, 2027), "< New cave: Cave 2027 >");
}
