// A private X server for tests that drive a program as a user would, so that no other
// test running at the same time takes its keyboard focus or changes its display mode;
// and the few X requests such tests make (modes, closing a window) behind plain C++.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NbChildProcess;

class NbPrivateXServer {
public:
    explicit NbPrivateXServer(int width = 1280, int height = 1024);
    ~NbPrivateXServer();
    NbPrivateXServer(const NbPrivateXServer&) = delete;
    NbPrivateXServer& operator=(const NbPrivateXServer&) = delete;

    bool Ok() const { return !DisplayName.empty(); }
    const std::string& Name() const { return DisplayName; } // ":N"
    // Ends the server now, as when it goes away under its clients: each loses its
    // connection. True once it has ended.
    bool Stop();

private:
    std::unique_ptr<NbChildProcess> Server;
    std::string DisplayName;
};

// Offers width x height at each rate on the server's output (Xvfb lists only its own size).
bool NbAddScreenModes(
    const std::string& display, int width, int height, const std::vector<int>& rates);

struct NbScreenMode {
    int Width = 0;
    int Height = 0;
    int Rate = 0;
    bool operator==(const NbScreenMode&) const = default;
};
NbScreenMode NbCurrentScreenMode(const std::string& display);

// Where a window lies (relative to its parent; the root's children are top-level) and its
// size; all 0 when there is no such window.
struct NbWindowBox {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const NbWindowBox&) const = default;
};
NbWindowBox NbWindowGeometry(const std::string& display, unsigned long window);
// The window's children, bottom first.
std::vector<unsigned long> NbChildWindows(const std::string& display, unsigned long window);

// What the screen shows, as a user would see it: RGB rows from the top.
struct NbScreenImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;
    bool Empty() const { return Rgb.empty(); }
    // "r,g,b" of the pixel, or "none" outside the image.
    std::string At(int x, int y) const;
};
NbScreenImage NbGrabScreen(const std::string& display);

// Asks a top-level window to close, as a window manager does when the user closes it.
bool NbRequestWindowClose(const std::string& display, unsigned long window);

// The windows xdotool finds by name (a regular expression) on the display.
std::vector<unsigned long> NbFindWindows(const std::string& display, const std::string& name);
// The windows `xdotool search` finds with these arguments ("--onlyvisible", "--class", ...).
std::vector<unsigned long> NbSearchWindows(
    const std::string& display, const std::vector<std::string>& args);
// Runs xdotool with the arguments on the display; true when it succeeded.
bool NbXdotool(const std::string& display, const std::vector<std::string>& args);
