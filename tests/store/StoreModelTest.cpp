#include <gtest/gtest.h>

#include "tests/store/StoreBackend.h"
#include "tests/store/StoreModel.h"

// Stations, some killed midway, a releaser, a roster merged again and a
// plain-SQL attacker on one store at once, each run's choices drawn from the
// seed its test is named by; afterwards every recorder is checked against the
// store (see StoreModel). A failure names the seed and the recorder or row.
namespace {

// A few dozen rows and a handful of stations: seconds per seed.
constexpr StoreModel::Shape kShape{
    .rows = 24,
    .stations = 8,
    .concurrent = 3,
    .unitsPerStation = 4,
    .mergeRounds = 4,
    .rowsPerMerge = 3,
    .pauseMs = 8,
    .killOdds = 10,
};

class StoreModelTest : public StoreBackendTest {
protected:
    void RunSeed(unsigned seed) {
        StoreModel model(Location(), Path("model"), seed, kShape);
        for (const std::string& fault : model.Run()) ADD_FAILURE() << fault;
        RecordProperty("recorders", model.Recorders());
        RecordProperty("killed", model.Killed());
        for (const auto& [outcome, count] : model.Outcomes()) RecordProperty(outcome, count);
    }
};

TEST_P(StoreModelTest, Seed1) { RunSeed(1); }
TEST_P(StoreModelTest, Seed2) { RunSeed(2); }
TEST_P(StoreModelTest, Seed3) { RunSeed(3); }

INSTANTIATE_TEST_SUITE_P(Backends, StoreModelTest, ::testing::ValuesIn(StoreBackends()),
                         ::testing::PrintToStringParamName());

}  // namespace
