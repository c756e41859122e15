// NbSpriteBatch: collecting quads and ordering them into runs.
#include "render/sprite_batch.h"

#include <algorithm>
#include <cmath>

namespace {
// Beyond this many cells a side the grid stops growing: what lies further out shares the
// border cells, which only costs freedom to reorder.
constexpr int32_t MaximumCells = 1024;

uint64_t StateKey(const NbBatchState& state)
{
    return (uint64_t(state.Texture) << 2) | (state.AlphaTest ? 1u : 0u) | (state.Blend ? 2u : 0u);
}
} // namespace

void NbSpriteBatch::SetArea(double left, double top, int32_t width, int32_t height)
{
    const auto cellsFor = [](int32_t size) {
        const int64_t inner = size > 0 ? (int64_t(size) + CellSize - 1) / CellSize : 0;
        return static_cast<int32_t>(std::min<int64_t>(inner, MaximumCells) + 2);
    };
    AreaLeft = left;
    AreaTop = top;
    const int32_t gridWidth = cellsFor(width), gridHeight = cellsFor(height);
    if (gridWidth == GridWidth && gridHeight == GridHeight && !Grid.empty())
        return;
    GridWidth = gridWidth;
    GridHeight = gridHeight;
    Grid.assign(size_t(GridWidth) * size_t(GridHeight), Cell());
    Generation = 1;
}

// The cells that [low, high] touches along one axis. Cell 0 and cell `cells - 1` take
// everything before and after the area; a range that is not a number takes every cell.
void NbSpriteBatch::CellRange(
    float low, float high, double origin, int32_t cells, int32_t& first, int32_t& last) const
{
    if (!(low <= high)) {
        first = 0;
        last = cells - 1;
        return;
    }
    const auto cellOf = [&](double value) {
        const double relative = (value - origin) / CellSize;
        if (!(relative >= 0))
            return 0;
        if (!(relative < cells - 2))
            return cells - 1;
        return 1 + static_cast<int32_t>(relative);
    };
    first = cellOf(low);
    last = cellOf(high);
}

int32_t NbSpriteBatch::StateIndex(const NbBatchState& state)
{
    if (LastState >= 0 && States[LastState] == state)
        return LastState;
    const auto [at, added] = StateIndices.try_emplace(StateKey(state), int32_t(States.size()));
    if (added) {
        States.push_back(state);
        StateBucket.push_back(-1);
    }
    LastState = at->second;
    return LastState;
}

int32_t NbSpriteBatch::BucketFor(int32_t state, int32_t level)
{
    const int32_t recent = StateBucket[state];
    if (recent >= 0 && Buckets[recent].Level == level)
        return recent;
    const uint64_t key = (uint64_t(uint32_t(level)) << 32) | uint32_t(state);
    const auto [at, added] = BucketIndices.try_emplace(key, int32_t(Buckets.size()));
    if (added) {
        Bucket bucket;
        bucket.State = state;
        bucket.Level = level;
        Buckets.push_back(bucket);
        if (size_t(level) >= LevelBuckets.size())
            LevelBuckets.resize(size_t(level) + 1);
        LevelBuckets[level].push_back(at->second);
    }
    StateBucket[state] = at->second;
    return at->second;
}

void NbSpriteBatch::Add(const NbBatchState& state, const NbBatchVertex (&corners)[4])
{
    if (Grid.empty())
        SetArea(AreaLeft, AreaTop, 0, 0);
    const int32_t stateIndex = StateIndex(state);

    // Grown by a pixel on every side: rounding never lets two quads share a pixel unseen.
    // A corner that is not a number may put the quad anywhere: it takes the whole grid.
    float left = corners[0].X, right = corners[0].X, top = corners[0].Y, bottom = corners[0].Y;
    bool anywhere = false;
    for (const NbBatchVertex& corner : corners) {
        anywhere = anywhere || std::isnan(corner.X) || std::isnan(corner.Y);
        left = std::min(left, corner.X);
        right = std::max(right, corner.X);
        top = std::min(top, corner.Y);
        bottom = std::max(bottom, corner.Y);
    }
    int32_t firstX = 0, lastX = GridWidth - 1, firstY = 0, lastY = GridHeight - 1;
    if (!anywhere) {
        CellRange(left - 1.0f, right + 1.0f, AreaLeft, GridWidth, firstX, lastX);
        CellRange(top - 1.0f, bottom + 1.0f, AreaTop, GridHeight, firstY, lastY);
    }

    // The lowest level that draws this quad after everything it may overlap: after every
    // quad of another state there, and no earlier than those of its own state, which its
    // run keeps in order.
    int32_t level = 0;
    for (int32_t y = firstY; y <= lastY; ++y) {
        const Cell* row = Grid.data() + size_t(y) * GridWidth;
        for (int32_t x = firstX; x <= lastX; ++x) {
            const Cell& cell = row[x];
            if (cell.Generation != Generation)
                continue;
            level = std::max(level, cell.State == stateIndex ? cell.Level : cell.Level + 1);
        }
    }
    // Drawing a quad later than it must is always right, since everything that came before
    // it is drawn before it anyway: joining the latest bucket of its state saves a run.
    const int32_t recent = StateBucket[stateIndex];
    if (recent >= 0 && Buckets[recent].Level > level)
        level = Buckets[recent].Level;
    for (int32_t y = firstY; y <= lastY; ++y) {
        Cell* row = Grid.data() + size_t(y) * GridWidth;
        for (int32_t x = firstX; x <= lastX; ++x) {
            Cell& cell = row[x];
            if (cell.Generation != Generation || level > cell.Level)
                cell = { Generation, level, stateIndex };
            else if (cell.State != stateIndex)
                cell.State = Mixed;
        }
    }

    const int32_t quad = QuadCount();
    Unordered.insert(Unordered.end(), corners, corners + 4);
    NextInBucket.push_back(-1);
    Bucket& bucket = Buckets[BucketFor(stateIndex, level)];
    if (bucket.LastQuad >= 0)
        NextInBucket[bucket.LastQuad] = quad;
    else
        bucket.FirstQuad = quad;
    bucket.LastQuad = quad;
}

void NbSpriteBatch::Arrange()
{
    Ordered.clear();
    RunList.clear();
    Arrival.clear();
    Ordered.reserve(Unordered.size());
    Arrival.reserve(Unordered.size() / 4);
    int32_t previousState = -1;
    const auto emit = [&](const Bucket& bucket) {
        const NbBatchState& state = States[bucket.State];
        if (RunList.empty() || !(RunList.back().State == state))
            RunList.push_back({ state, static_cast<int32_t>(Ordered.size()), 0 });
        for (int32_t quad = bucket.FirstQuad; quad >= 0; quad = NextInBucket[quad]) {
            const NbBatchVertex* corners = Unordered.data() + size_t(quad) * 4;
            Ordered.insert(Ordered.end(), corners, corners + 4);
            Arrival.push_back(quad);
            RunList.back().Count += 4;
        }
        previousState = bucket.State;
    };
    for (size_t level = 0; level < LevelBuckets.size(); ++level) {
        // The state the level below ended with goes first, so its run goes on.
        int32_t continued = -1;
        if (previousState >= 0) {
            const uint64_t key = (uint64_t(level) << 32) | uint32_t(previousState);
            if (const auto at = BucketIndices.find(key); at != BucketIndices.end())
                continued = at->second;
        }
        if (continued >= 0)
            emit(Buckets[continued]);
        for (int32_t bucket : LevelBuckets[level])
            if (bucket != continued)
                emit(Buckets[bucket]);
    }
}

void NbSpriteBatch::Clear()
{
    Unordered.clear();
    NextInBucket.clear();
    States.clear();
    StateBucket.clear();
    StateIndices.clear();
    LastState = -1;
    Buckets.clear();
    BucketIndices.clear();
    LevelBuckets.clear();
    if (++Generation == 0) {
        // Once in four billion batches the stamps come round: no cell may look fresh.
        std::fill(Grid.begin(), Grid.end(), Cell());
        Generation = 1;
    }
}
