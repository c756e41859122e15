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
    if (added)
        States.push_back(state);
    LastState = at->second;
    return LastState;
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

    // The quad follows the last quad of each of its cells, and becomes the last there.
    // A quad counts as seen by itself, so a cell it is the first in adds nothing; the
    // loop writes every cell's quad and keeps only the new ones, without branching on
    // them (which quads repeat from cell to cell follows no pattern a predictor learns).
    const int32_t quad = QuadCount();
    if (BeforeStart.empty())
        BeforeStart.push_back(0);
    Seen.push_back(quad);
    const size_t listed = Before.size();
    Before.resize(listed + size_t(lastX - firstX + 1) * size_t(lastY - firstY + 1));
    int32_t* const seen = Seen.data();
    int32_t* out = Before.data() + listed;
    const uint32_t generation = Generation;
    for (int32_t y = firstY; y <= lastY; ++y) {
        Cell* row = Grid.data() + size_t(y) * GridWidth;
        for (int32_t x = firstX; x <= lastX; ++x) {
            Cell& cell = row[x];
            const int32_t last = cell.Generation == generation ? cell.LastQuad : quad;
            *out = last;
            out += seen[last] != quad ? 1 : 0;
            seen[last] = quad;
            cell = { generation, quad };
        }
    }
    Before.resize(size_t(out - Before.data()));
    BeforeStart.push_back(static_cast<int32_t>(Before.size()));
    QuadState.push_back(stateIndex);
    Unordered.insert(Unordered.end(), corners, corners + 4);
}

void NbSpriteBatch::Arrange()
{
    Ordered.clear();
    RunList.clear();
    Arrival.clear();
    const int32_t count = QuadCount();
    Ordered.reserve(Unordered.size());
    Arrival.reserve(size_t(count));

    // The quads that must follow each quad, and how many each one still waits for.
    AfterStart.assign(size_t(count) + 1, 0);
    for (int32_t previous : Before)
        ++AfterStart[size_t(previous) + 1];
    for (int32_t quad = 0; quad < count; ++quad)
        AfterStart[size_t(quad) + 1] += AfterStart[quad];
    After.resize(Before.size());
    Waiting.assign(AfterStart.begin(), AfterStart.end() - 1); // where each list is filled
    for (int32_t quad = 0; quad < count; ++quad)
        for (int32_t k = BeforeStart[quad]; k < BeforeStart[size_t(quad) + 1]; ++k)
            After[Waiting[Before[k]]++] = quad;
    for (int32_t quad = 0; quad < count; ++quad)
        Waiting[quad] = BeforeStart[size_t(quad) + 1] - BeforeStart[quad];

    if (Ready.size() < States.size())
        Ready.resize(States.size());
    for (std::vector<int32_t>& ready : Ready)
        ready.clear();
    for (int32_t quad = 0; quad < count; ++quad)
        if (Waiting[quad] == 0)
            Ready[QuadState[quad]].push_back(quad);
    Drawn.assign(size_t(count), false);

    // The earliest quad not drawn yet waits for nothing, since everything it follows came
    // before it: its state is always ready to run.
    int32_t earliest = 0;
    for (;;) {
        while (earliest < count && Drawn[earliest])
            ++earliest;
        if (earliest == count)
            break;
        const int32_t state = QuadState[earliest];
        RunList.push_back({ States[state], static_cast<int32_t>(Ordered.size()), 0 });
        std::vector<int32_t>& ready = Ready[state];
        while (!ready.empty()) {
            const int32_t quad = ready.back();
            ready.pop_back();
            Drawn[quad] = true;
            const NbBatchVertex* corners = Unordered.data() + size_t(quad) * 4;
            Ordered.insert(Ordered.end(), corners, corners + 4);
            Arrival.push_back(quad);
            for (int32_t k = AfterStart[quad]; k < AfterStart[size_t(quad) + 1]; ++k)
                if (--Waiting[After[k]] == 0)
                    Ready[QuadState[After[k]]].push_back(After[k]);
        }
        RunList.back().Count = static_cast<int32_t>(Ordered.size()) - RunList.back().First;
    }
}

void NbSpriteBatch::Clear()
{
    Unordered.clear();
    QuadState.clear();
    States.clear();
    StateIndices.clear();
    LastState = -1;
    BeforeStart.clear();
    Before.clear();
    Seen.clear();
    if (++Generation == 0) {
        // Once in four billion batches the stamps come round: no cell may look fresh.
        std::fill(Grid.begin(), Grid.end(), Cell());
        Generation = 1;
    }
}
