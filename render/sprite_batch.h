// NbSpriteBatch: the textured quads the renderer collects between two flushes, already
// placed in the projection's space, and the order that draws them in few runs of one GL
// state each while every pixel ends up as if they had been drawn one by one. Internal to
// the renderer; no GL here.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

// One corner of a quad, laid out for GL's client-side vertex arrays.
struct NbBatchVertex {
    float X, Y, Z;
    float S, T;
    float Red, Green, Blue, Alpha;
};

// The GL state a quad is drawn in, besides what every quad of a batch shares.
struct NbBatchState {
    uint32_t Texture = 0; // GL name
    bool AlphaTest = false;
    bool Blend = false;
    bool operator==(const NbBatchState&) const = default;
};

// Vertices [First, First + Count) of the arranged array, drawn in one state.
struct NbBatchRun {
    NbBatchState State;
    int32_t First = 0;
    int32_t Count = 0;
};

class NbSpriteBatch {
public:
    // Where the quads of the next batch will mostly lie (the projection's rectangle). Only
    // speed depends on it: quads outside it are ordered as carefully, with less freedom.
    void SetArea(double left, double top, int32_t width, int32_t height);

    // Quads arrive in the order the caller drew them, corners in GL_QUADS order.
    void Add(const NbBatchState& state, const NbBatchVertex (&corners)[4]);
    bool Empty() const { return Unordered.empty(); }
    int32_t QuadCount() const { return static_cast<int32_t>(Unordered.size() / 4); }

    // Puts the quads in drawing order and splits them into runs. Two quads change places
    // only when no pixel can lie under both (their bounding boxes, grown by a pixel, share
    // no cell of the grid), so depth and blending come out as in the order of arrival.
    // Among the orders that keeps, it stays in one state for as long as any quad of that
    // state may be drawn, then goes on with the state of the earliest quad not drawn yet.
    void Arrange();
    const std::vector<NbBatchVertex>& Vertices() const { return Ordered; }
    const std::vector<NbBatchRun>& Runs() const { return RunList; }
    // The position in arrival order of the quad at each place of the arranged order.
    const std::vector<int32_t>& ArrivalOrder() const { return Arrival; }

    // Forgets every quad; the storage is kept for the next batch.
    void Clear();

private:
    // What the quads already added left in one cell of the grid: the last quad there.
    struct Cell {
        uint32_t Generation = 0;
        int32_t LastQuad = -1;
    };
    // Boxes that share a cell but no pixel are kept in order all the same: smaller cells
    // keep fewer such pairs but cost more to mark (in the frame benchmark cells of 4, 8
    // and 16 pixels gave 2,695, 2,764 and 2,991 runs).
    static constexpr int32_t CellSize = 8;

    int32_t StateIndex(const NbBatchState& state);
    void CellRange(
        float low, float high, double origin, int32_t cells, int32_t& first, int32_t& last) const;

    std::vector<NbBatchVertex> Unordered; // four a quad, in arrival order
    std::vector<int32_t> QuadState; // a quad, its index in States
    std::vector<NbBatchState> States;
    std::unordered_map<uint64_t, int32_t> StateIndices;
    int32_t LastState = -1;

    // The quads each quad must follow, as ranges of Before: the previous quad of every cell
    // it touches. Following the cells' chains orders every pair that shares a cell.
    std::vector<int32_t> BeforeStart; // a quad, its first entry in Before; one more at the end
    std::vector<int32_t> Before;
    std::vector<int32_t> Seen; // a quad, the last quad that listed it in Before (or itself)

    double AreaLeft = 0, AreaTop = 0;
    int32_t GridWidth = 2, GridHeight = 2; // cells, with a border ring for what lies outside
    std::vector<Cell> Grid;
    uint32_t Generation = 1;

    // Arrange's working storage, kept between batches.
    std::vector<int32_t> AfterStart, After, Waiting;
    std::vector<std::vector<int32_t>> Ready; // a state, its quads with nothing left to wait for
    std::vector<bool> Drawn;

    std::vector<NbBatchVertex> Ordered;
    std::vector<NbBatchRun> RunList;
    std::vector<int32_t> Arrival;
};
